/*
 * Replaces a file by way of a temporary one. The order is CreateTempBeside, writing, SyncFile,
 * then CommitReplace; without the sync, a crash could leave the new name on incomplete content.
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
    // The slash stays, so a name can be appended: "/a/b" gives "/a/".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int CreateTempBeside(const std::string& target, const std::string& prefix, std::string& tempPath)
{
    // The same folder means the same file system, which rename needs.
    std::string name = FolderOf(target) + prefix + "XXXXXX.TMP";
    // The 4 is the length of ".TMP", which follows the X's that get replaced.
    int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    if (!LockShared(fd, FileAccess::ReadWrite)) {
        // close and unlink may overwrite errno.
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
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    SyncFolder(FolderOf(target));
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
