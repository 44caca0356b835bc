/*
 * Opens, locks, reads, writes, copies and describes files through raw descriptors. Opens of
 * existing content go through OpenRegularFile, which refuses folders, devices, pipes and sockets;
 * OpenShared then adds the share lock and only afterwards empties the file. MayReplace uses the
 * same two steps as a trial, and CopyToNewFile uses the full-length read and write loops.
 * GetFileInfo asks the current FolderLookupScope if there is one, otherwise the system directly.
 * Results depend on errno, so it is saved around cleanup calls.
 */
#include "fileio.h"

#include "folderlookupscope.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// kNotRegularFile for a path that exists and is neither a regular file nor a
// folder, else error.
int RefusalFor(const struct stat& st, int error)
{
    // A folder gives EISDIR whatever error was passed in.
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? error : kNotRegularFile;
}

} // namespace

// Checks the path, opens it without waiting, then checks what was really opened. The first check
// avoids touching a device; the last one is decisive, because the path can be replaced in between.
// On success the caller owns the descriptor, which holds no lock yet.
int OpenRegularFile(const std::string& path, int flags, mode_t mode)
{
    // Look before opening: opening a device may do something by itself.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            // The 0 is never returned, because this branch excludes regular files.
            errno = RefusalFor(st, 0);
            return -1;
        }
    } else if ((flags & O_CREAT) && ::lstat(path.c_str(), &st) == 0) {
        // A link to nothing: creating would make a file wherever it points.
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK matters if a pipe has taken the file's place since the check: a plain open would
    // wait for its other end. O_TRUNC is removed because no lock is held yet; a caller that wants
    // an empty file truncates it after locking.
    int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        // A socket cannot be opened at all (ENXIO); say what it is instead.
        int error = errno;
        // For a regular file the open's own error survives, such as EACCES; a folder or special
        // file is reported as what it is.
        errno = ::stat(path.c_str(), &st) == 0 ? RefusalFor(st, error) : error;
        return -1;
    }
    // The path may have changed between the look and the open: the open file decides.
    int error = 0;
    // fstat examines the open descriptor, so a later change of the path cannot affect it. Once the
    // file is known to be regular, O_NONBLOCK is cleared again so that callers get ordinary
    // blocking mode.
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = RefusalFor(st, 0);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool TakeShareLock(int fd, ShareLock lock)
{
    if (lock == ShareLock::None)
        return true;
    // The lock belongs to this open of the file and goes away when its descriptor, with any
    // duplicates, is closed. Two separate opens in one process therefore compete like two
    // programs.
    return ::flock(fd, (lock == ShareLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

bool LockShared(int fd, FileAccess access)
{
    // ReadWrite counts as writing and locks exclusively.
    if (TakeShareLock(fd, access == FileAccess::Read ? ShareLock::Shared : ShareLock::Exclusive))
        return true;
    if (errno == EWOULDBLOCK)
        errno = EBUSY;
    return false;
}

bool MayReplace(const std::string& path)
{
    // AT_EACCESS checks with the effective user and group, the ones an open would use; the plain
    // check uses the real ones.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    // The lock is only a trial and ends with the close below. Another program may take the file
    // right after a true result, so the real open must still handle refusal.
    bool free = LockShared(fd, FileAccess::Write);
    int error = errno;
    ::close(fd);
    errno = error;
    return free;
}

int OpenShared(const std::string& path, FileAccess access, bool create)
{
    // With create and Read together, a missing file is made but an existing one keeps its content,
    // since the truncation below skips Read.
    int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    if (create)
        flags |= O_CREAT;
    int fd = OpenRegularFile(path, flags);
    if (fd < 0)
        return -1;
    // Empty the file only once the lock is held, so a refused open changes nothing.
    if (!LockShared(fd, access) || (create && access != FileAccess::Read && ::ftruncate(fd, 0) != 0)) {
        // close may change errno, and the caller needs the reason for the refusal.
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int64_t ReadFully(int fd, void* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // An error hides the bytes read in earlier rounds, although the file position has already
        // moved past them.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t WriteFully(int fd, const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A partial count comes back as it is: 6 means that 6 bytes were written before the
        // failure. -1 means that none were.
        if (n <= 0)
            return done ? static_cast<int64_t>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t SeekFile(int fd, int64_t offset, int origin)
{
    // An origin other than 1 or 2 counts from the start.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

// After EINTR Linux has already released the descriptor, so it must not be closed again.
bool CloseFile(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool MoveToNewName(const std::string& from, const std::string& to)
{
    // The kernel checks for an existing target and renames in one step. A separate check before a
    // plain rename would let a file created in between be overwritten.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool CopyToNewFile(const std::string& from, const std::string& to)
{
    int in = OpenRegularFile(from, O_RDONLY);
    if (in < 0)
        return false;
    struct stat st {};
    // The target must not exist yet, which O_EXCL enforces as part of the open. Only permission
    // bits are passed on: 0100755 becomes 0755.
    int out =
        ::fstat(in, &st) == 0 ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777) : -1;
    bool ok = out >= 0;
    char buffer[65536];
    // The loop ends on 0, the end of the source. A read error (-1) or a short write clears ok, and
    // so ends it too.
    for (int64_t n; ok && (n = ReadFully(in, buffer, sizeof buffer)) != 0;)
        ok = n > 0 && WriteFully(out, buffer, static_cast<std::size_t>(n)) == n;
    // The data must reach the disk before the copy counts as done.
    ok = ok && ::fsync(out) == 0;
    int error = errno;
    ::close(in);
    if (out >= 0) {
        // The target is closed whether or not the copy worked, then removed on failure. With out
        // below 0 this block is skipped, so a file that was already there is left alone.
        ok = ::close(out) == 0 && ok;
        if (!ok)
            ::unlink(to.c_str());
    }
    errno = error;
    return ok;
}

int LastOsError() { return errno; }

std::string OsErrorText(int code)
{
    // This code lies outside the system's errno values, so strerror_r has no text for it.
    if (code == kNotRegularFile)
        return "Not a regular file";
    char buffer[256];
    // The GNU form returns the text, which may or may not be in buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

bool GetFileInfo(const std::string& path, FileInfo& info)
{
    // With a scope active, the lookup is handed to it instead of starting from the working folder.
    if (FolderLookupScope* scope = FolderLookupScope::Current())
        return scope->Read(path, info);
    return GetFileInfoAt(AT_FDCWD, path.c_str(), info);
}

bool GetFileInfoAt(int folderFd, const char* name, FileInfo& info)
{
    struct statx sx {};
    // Flags of 0 make statx follow a symbolic link. On failure info keeps its previous content.
    if (::statx(folderFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info.size = sx.stx_size;
    info.mode = sx.stx_mode & 07777;
    info.isFolder = S_ISDIR(sx.stx_mode);
    info.modified = sx.stx_mtime.tv_sec;
    info.accessed = sx.stx_atime.tv_sec;
    // The birth time is valid only if its bit came back in stx_mask; asking for it is no
    // guarantee.
    info.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    return true;
}

// Bits above the permission, set-id and sticky bits are dropped before the call.
bool SetFileMode(const std::string& path, uint32_t mode) { return ::chmod(path.c_str(), mode & 07777) == 0; }

std::time_t LocalWallClock(std::time_t t)
{
    struct tm local {};
    if (!::localtime_r(&t, &local))
        return 0;
    // The offset is the one in force at t, so summer time is included: at UTC+1 with an hour of
    // summer time, 7200 is added.
    return t + local.tm_gmtoff;
}

} // namespace platform
