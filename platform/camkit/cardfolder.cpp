/*
 * Presents a directory as a camera card by way of two descriptors, the card's root and the current
 * folder. At the root both hold the same number, so each close compares them first to avoid
 * closing it twice. Names are resolved against these descriptors rather than the path given to
 * Open. The current folder's listing is read on first demand and kept until moving, storing,
 * removing, protecting or Refresh marks it out of date.
 */
#include "cardfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::camkit {

namespace {

constexpr std::size_t kFolderNameMax = 11;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool Hidden(const char* name) { return name[0] == '.'; }

// A write may take only part of the data, so the loop moves on by what was accepted and tries
// again after an interrupting signal.
bool WriteAll(int fd, const void* data, std::size_t size)
{
    auto* p = static_cast<const uint8_t*>(data);
    while (size) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Calls f(dirfd, entry name, stat) for every entry of a folder that is not hidden.
template <typename F> void EachEntry(int folder, F f)
{
    // Opening "." anew gives the directory stream a descriptor of its own, which closedir then
    // closes, and a read position that starts at the first entry. The caller's descriptor stays
    // open and unmoved.
    int fd = ::openat(folder, ".", kDirectoryFlags);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        struct stat st;
        // The stat describes a link itself, not its target, so callers see neither a file nor a
        // folder. An entry that vanished since it was read is skipped.
        if (Hidden(e->d_name) || ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        f(fd, e->d_name, st);
    }
    ::closedir(dir);
}

// Adds up file lengths, not disk blocks. A folder whose name is too long for the camera is left
// out with all that lies below it.
uint64_t UsedBelow(int folder)
{
    uint64_t used = 0;
    EachEntry(folder, [&](int fd, const char* name, const struct stat& st) {
        if (S_ISREG(st.st_mode)) {
            used += uint64_t(st.st_size);
        } else if (S_ISDIR(st.st_mode) && std::strlen(name) <= kFolderNameMax) {
            int sub = ::openat(fd, name, kDirectoryFlags);
            if (sub >= 0) {
                used += UsedBelow(sub);
                ::close(sub);
            }
        }
    });
    return used;
}

} // namespace

bool CardFolder::Open(const std::string& path, std::string& problem)
{
    Close();
    if (path.empty()) {
        problem = "no camera folder is set";
        return false;
    }
    root_ = ::open(path.c_str(), kDirectoryFlags);
    if (root_ < 0) {
        // The error is saved before lstat can overwrite it. A link may be refused merely as "not a
        // directory", so lstat is asked in order to name the real cause.
        int e = errno;
        struct stat st;
        bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        problem = path + ": " + (link ? "is a symbolic link, which is not followed" : std::strerror(e));
        return false;
    }
    ToRoot();
    return true;
}

void CardFolder::Close()
{
    if (current_ >= 0 && current_ != root_)
        ::close(current_);
    if (root_ >= 0)
        ::close(root_);
    root_ = current_ = -1;
    listed_ = false;
}

bool CardFolder::ReadRootFile(const char* name, std::string& text, std::string& problem) const
{
    text.clear();
    int fd = ::openat(root_, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        problem = std::string(name) + ": " + (errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[4096];
    ssize_t n;
    while (ok && (n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    // n is looked at only when ok held, since otherwise no read has set it; 0 means the end of the
    // file and -1 a failed read.
    ok = ok && n == 0;
    ::close(fd);
    if (!ok)
        problem = std::string(name) + ": cannot be read";
    return ok;
}

void CardFolder::ToRoot()
{
    if (current_ >= 0 && current_ != root_)
        ::close(current_);
    current_ = root_;
    listed_ = false;
}

bool CardFolder::Enter(const std::string& name)
{
    const auto& names = Subfolders();
    // Only a listed name may be opened, which rules out "..", paths with slashes and names that
    // are too long. On failure the current folder stays as it was.
    if (std::find(names.begin(), names.end(), name) == names.end())
        return false;
    int fd = ::openat(current_, name.c_str(), kDirectoryFlags);
    if (fd < 0)
        return false;
    if (current_ != root_)
        ::close(current_);
    current_ = fd;
    listed_ = false;
    return true;
}

// Pictures and Subfolders return references into this listing, and the next reading replaces it,
// so hold none across a change.
CardFolder::Listing& CardFolder::Listed()
{
    if (listed_ || current_ < 0)
        return listing_;
    listing_ = {};
    EachEntry(current_, [&](int, const char* name, const struct stat& st) {
        if (S_ISREG(st.st_mode))
            listing_.pictures.push_back({name, uint64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
                                         (st.st_mode & 0222) == 0});
        else if (S_ISDIR(st.st_mode) && std::strlen(name) <= kFolderNameMax)
            listing_.subfolders.push_back(name);
    });
    // Directory order is arbitrary; sorting gives each picture a steady position for as long as
    // the names stay the same.
    std::sort(listing_.pictures.begin(), listing_.pictures.end(),
              [](const CardPicture& a, const CardPicture& b) { return a.name < b.name; });
    std::sort(listing_.subfolders.begin(), listing_.subfolders.end());
    listed_ = true;
    return listing_;
}

int CardFolder::OpenPicture(const std::string& name) const
{
    int fd = ::openat(current_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // The file may have been replaced since it was listed, so the opened descriptor itself is
    // checked.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CardFolder::Store(const void* data, std::size_t size, std::string& name)
{
    // Written under a hidden name first, then given the picture's name only if
    // that name is still free.
    char temporary[32];
    std::snprintf(temporary, sizeof temporary, ".upload-%d", int(::getpid()));
    int fd = ::openat(current_, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The bytes are forced to disk before the file gets its visible name.
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // The close comes first in the expression so that it runs even when writing failed.
    ok = ::close(fd) == 0 && ok;
    listed_ = false;
    for (unsigned number = 1; ok && number <= 99999; ++number) {
        char candidate[16];
        std::snprintf(candidate, sizeof candidate, "PIC%05u.JPG", number);
        // The kernel tests and renames in one step, so no existing picture is overwritten. With
        // PIC00001.JPG and PIC00003.JPG present, number 1 answers EEXIST and the upload becomes
        // PIC00002.JPG.
        if (::renameat2(current_, temporary, current_, candidate, RENAME_NOREPLACE) == 0) {
            name = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    ::unlinkat(current_, temporary, 0);
    return false;
}

bool CardFolder::Remove(const std::string& name)
{
    listed_ = false;
    // Without a flag for directories this removes files only. Write bits on the picture do not
    // matter here, so a caller that honours protection must test it beforehand.
    return ::unlinkat(current_, name.c_str(), 0) == 0;
}

bool CardFolder::SetProtected(const std::string& name, bool on)
{
    int fd = OpenPicture(name);
    if (fd < 0)
        return false;
    struct stat st;
    // Protecting clears every write bit, 0644 to 0444; lifting it gives back only the owner's,
    // 0444 to 0644.
    bool ok = ::fstat(fd, &st) == 0 && ::fchmod(fd, on ? st.st_mode & ~mode_t(0222) : st.st_mode | S_IWUSR) == 0;
    ::close(fd);
    listed_ = false;
    return ok;
}

uint64_t CardFolder::UsedBytes() const { return root_ >= 0 ? UsedBelow(root_) : 0; }

uint64_t CardFolder::FileSystemRoom() const
{
    struct statvfs fs;
    // f_bavail counts the blocks ordinary users may still fill, in units of f_frsize: 1000 blocks
    // of 4096 bytes make 4096000.
    return root_ >= 0 && ::fstatvfs(root_, &fs) == 0 ? uint64_t(fs.f_bavail) * fs.f_frsize : 0;
}

} // namespace platform::camkit
