/*
 * Replaces a file by way of a temporary one in the same folder. The calls go in order:
 * CreateTempBeside gives a locked descriptor and a name, the caller writes and calls SyncFile,
 * then CommitReplace or RenameOver puts the file in place. ResolveSaveTarget runs at both ends, so
 * the temporary file and the rename agree on the file behind a link. Errors come back through
 * errno.
 */
#include "safesave.h"

#include "fileio.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool SyncFolderOf(const std::string& path) { return SyncFolder(FolderOf(path)); }

bool ResolveSaveTarget(const std::string& target, std::string& resolved)
{
    struct stat st {};
    // A target that does not exist yet also takes this branch: it is a new file, to be made under
    // the name given.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        resolved = target;
    } else {
        // realpath follows the whole chain, and fails (ENOENT) when it ends nowhere.
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real)
            return false;
        resolved = real;
        std::free(real);
    }
    if (::stat(resolved.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // The stat succeeded and left no error of its own, so errno is set by hand.
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        return false;
    }
    return true;
}

int CreateTempBeside(const std::string& target, const std::string& prefix, std::string& tempPath)
{
    std::string real;
    if (!ResolveSaveTarget(target, real))
        return -1;
    struct stat st {};
    const bool exists = ::stat(real.c_str(), &st) == 0;
    // A read-only file is not replaced, even by a process whose rights would allow it.
    if (exists && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return -1;
    }
    // The suffix length 4 passed below covers ".TMP". mkostemps overwrites the six X in name
    // itself, so name then holds the real path.
    std::string name = FolderOf(real) + prefix + "XXXXXX.TMP";
    int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (exists) {
        // Owner first: a change of owner may clear the set-id bits the mode restores.
        // Only root may give a file away; others keep it as their own.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)::fchown(fd, st.st_uid, st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
    }
    if (!LockShared(fd, FileAccess::ReadWrite)) {
        // close and unlink may change errno, so the lock's error is kept and put back. tempPath is
        // filled in only on success.
        int error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        errno = error;
        return -1;
    }
    tempPath = name;
    return fd;
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }

bool CommitReplace(const std::string& temp, const std::string& target)
{
    std::string folder;
    if (!RenameOver(temp, target, folder))
        return false;
    (void)SyncFolder(folder);
    return true;
}

bool RenameOver(const std::string& temp, const std::string& target, std::string& folder)
{
    std::string real;
    if (!ResolveSaveTarget(target, real) || ::rename(temp.c_str(), real.c_str()) != 0)
        return false;
    // The folder comes from the resolved file: for a link in /a to /b/f it is "/b/", where the
    // rename took place.
    folder = FolderOf(real);
    return true;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace platform
