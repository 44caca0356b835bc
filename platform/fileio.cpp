/*
 * Wraps the system's file calls on raw descriptors and adds share locks. OpenShared opens, locks
 * and only then empties a file; MayReplace takes the same lock briefly to see whether a writer
 * could get in. ReadFully and WriteFully turn partial transfers into whole ones, and CopyToNewFile
 * is built on them. Errors travel in errno, so cleanup code saves it before closing a descriptor
 * and puts it back afterwards.
 */
#include "fileio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool TakeShareLock(int fd, ShareLock lock)
{
    if (lock == ShareLock::None)
        return true;
    // LOCK_NB makes a conflicting lock fail at once instead of waiting. flock ties the lock to
    // this open of the file, so a second open in the same process conflicts too, and closing the
    // descriptor releases it.
    return ::flock(fd, (lock == ShareLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

bool LockShared(int fd, FileAccess access)
{
    if (TakeShareLock(fd, access == FileAccess::Read ? ShareLock::Shared : ShareLock::Exclusive))
        return true;
    // Callers of this function see a busy file as EBUSY; other errors pass through unchanged.
    if (errno == EWOULDBLOCK)
        errno = EBUSY;
    return false;
}

bool MayReplace(const std::string& path)
{
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // An exclusive flock works on a read-only descriptor. The close below drops it again, so the
    // answer holds for this moment and reserves nothing.
    bool free = LockShared(fd, FileAccess::Write);
    int error = errno;
    ::close(fd);
    errno = error;
    return free;
}

int OpenShared(const std::string& path, FileAccess access, bool create)
{
    int flags = O_CLOEXEC;
    flags |= access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    if (create)
        flags |= O_CREAT;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    // A folder can be opened with O_RDONLY, so it has to be turned away here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    // Empty the file only once the lock is held, so a refused open changes nothing.
    if (!LockShared(fd, access) || (create && access != FileAccess::Read && ::ftruncate(fd, 0) != 0)) {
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
        // A signal interrupted the call before it read a byte; try again from the same place.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of file: the result is then less than count. With 10 bytes wanted and 4 left, it is
        // 4.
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
        // Bytes already written are reported rather than hidden: if 6 of 10 go out and the next
        // write fails, the result is 6. Callers must compare it with count, not just test for -1.
        if (n <= 0)
            return done ? static_cast<int64_t>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t SeekFile(int fd, int64_t offset, int origin)
{
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

// On Linux the descriptor is gone even after EINTR, so this counts as closed; a second close could
// hit a descriptor opened meanwhile by another thread.
bool CloseFile(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool CopyToNewFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    // O_EXCL makes the open fail if the target exists. The mask drops the file type bits, so
    // 0100644 becomes 0644.
    int out =
        ::fstat(in, &st) == 0 ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777) : -1;
    bool ok = out >= 0;
    char buffer[65536];
    // A 70000-byte file takes rounds of 65536 and 4464 bytes, then a 0 that ends the loop. A read
    // error gives -1 and a short write a different count; both clear ok.
    for (int64_t n; ok && (n = ReadFully(in, buffer, sizeof buffer)) != 0;)
        ok = n > 0 && WriteFully(out, buffer, static_cast<std::size_t>(n)) == n;
    ok = ok && ::fsync(out) == 0;
    int error = errno;
    ::close(in);
    if (out >= 0) {
        // close comes first in the condition so that it runs even when the copy has already
        // failed. The unlink is reached only if this call created the target, so an existing file
        // is never removed.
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
    char buffer[256];
    // The GNU form returns the text, which may or may not be in buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

bool GetFileInfo(const std::string& path, FileInfo& info)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info.size = sx.stx_size;
    info.mode = sx.stx_mode & 07777;
    info.isFolder = S_ISDIR(sx.stx_mode);
    info.modified = sx.stx_mtime.tv_sec;
    info.accessed = sx.stx_atime.tv_sec;
    // stx_mask tells which fields the file system really filled in; without a birth time the
    // change time stands in.
    info.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    return true;
}

bool SetFileMode(const std::string& path, uint32_t mode) { return ::chmod(path.c_str(), mode & 07777) == 0; }

std::time_t LocalWallClock(std::time_t t)
{
    struct tm local {};
    if (!::localtime_r(&t, &local))
        return 0;
    // tm_gmtoff is the zone's offset in seconds east of UTC: two hours ahead adds 7200. The sum is
    // meant to be read as clock time, no longer as a moment.
    return t + local.tm_gmtoff;
}

} // namespace platform
