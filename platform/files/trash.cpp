/*
 * Moves a file into a Trash folder on its own file system and records where it came from.
 * MoveToTrash makes the path absolute, has TrashFolderFor pick the folder, creates the folder's
 * levels, and lets ReserveName claim a free name by creating the info file. Only when that file is
 * written and closed does the rename move the data. A failure after the reservation removes the
 * info file again, so the name becomes free.
 */
#include "trash.h"

#include "clock.h"
#include "folders.h"
#include "volumes.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// False also when either path cannot be examined; TrashFolderFor then takes the mount point's own
// Trash.
bool SameFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

std::string Parent(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Only text is joined: "b" in /home/u gives "/home/u/b", with links and ".." left as they are. If
// the current folder cannot be read, path comes back relative.
std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// The Path= value: percent-encoded, with '/' and the unreserved characters kept.
std::string EncodePath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, since a negative char would index outside hex. A space
    // (0x20) gives "%20": 0x20 >> 4 is 2, 0x20 & 15 is 0.
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '-' || c == '_' || c == '.' || c == '~';
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// mkdir makes one level only, so MoveToTrash creates the Trash folder before files and info inside
// it.
bool MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Creates info/<name>.trashinfo exclusively for the first free name derived
// from base ("a.jpg", "a.2.jpg", ...), which reserves that name in files/.
bool ReserveName(const std::string& trash, const std::string& base, std::string& name, int& infoFd)
{
    // The number goes before the last dot: "a.tar.gz" gives "a.tar.2.gz". A leading dot starts no
    // extension, so ".profile" gives ".profile.2".
    std::size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        name = n == 1 ? base : stem + "." + std::to_string(n) + ext;
        std::string info = trash + "info/" + name + ".trashinfo";
        struct stat st {};
        // An item in files/ without an info file still occupies its name, because the later rename
        // would replace it. lstat also sees links that lead nowhere.
        if (::lstat((trash + "files/" + name).c_str(), &st) == 0)
            continue;
        // O_EXCL tests and creates in one step, so two processes cannot reserve the same name.
        infoFd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (infoFd >= 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

std::string TrashFolderFor(const std::string& path)
{
    std::string home = DataHomeFolder();
    struct stat st {};
    if (::stat(home.c_str(), &st) != 0)  // a stat, not a mkdir per component, for every file trashed
        MakeFolders(home);
    std::string absolute = AbsolutePath(path);
    // The parent is compared because a rename moves the folder entry, and path itself may be a
    // link into another file system.
    if (SameFileSystem(Parent(absolute), home))
        return home + "Trash/";
    std::string top = MountPointOf(absolute);
    // A mount at /mnt/usb and user 1000 give "/mnt/usb/.Trash-1000/"; the root already ends in
    // '/'.
    if (top != "/")
        top += '/';
    return top + ".Trash-" + std::to_string(::getuid()) + "/";
}

bool MoveToTrash(const std::string& path)
{
    std::string absolute = AbsolutePath(path);
    struct stat st {};
    if (::lstat(absolute.c_str(), &st) != 0)
        return false;
    std::string trash = TrashFolderFor(absolute);
    if (!MakeFolder(trash.substr(0, trash.size() - 1)) || !MakeFolder(trash + "files") ||
        !MakeFolder(trash + "info"))
        return false;

    std::size_t slash = absolute.rfind('/');
    std::string base = absolute.substr(slash + 1);
    std::string name;
    int infoFd = -1;
    if (!ReserveName(trash, base, name, infoFd))
        return false;
    std::string infoPath = trash + "info/" + name + ".trashinfo";

    std::time_t now = CurrentClock().Now();
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::string info = "[Trash Info]\nPath=" + EncodePath(absolute) + "\nDeletionDate=" + stamp + "\n";
    bool written = WriteAll(infoFd, info);
    // close stands first so that it runs even after a failed write.
    written = ::close(infoFd) == 0 && written;
    if (!written || ::rename(absolute.c_str(), (trash + "files/" + name).c_str()) != 0) {
        int saved = errno;
        ::unlink(infoPath.c_str());
        errno = saved;
        return false;
    }
    return true;
}

} // namespace platform
