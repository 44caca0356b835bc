/*
 * Builds the shell's folder tree: the desktop at the root, Documents, Computer and the desktop's
 * own folders beneath it, and drives under Computer. ChildrenOf picks the source of an item's
 * children by its kind: fixed items, the mounted drives or a directory read through FolderItems. A
 * folder's absolute id list extends its parent's. IdListFromPath and PathFromIdList translate
 * between paths and lists by the same scheme, so a change to how ids are formed has to be made in
 * both. A directory that cannot be read yields no folder items, while RenameShellItem reports
 * failure through errno.
 */
#include "shellnamespace.h"

#include "folders.h"
#include "mounttable.h"
#include "pathparts.h"
#include "resourcestrings.h"
#include "volumes.h"

#include "resources/quelvarstrings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The leading NUL cannot occur in a file name, so these ids never collide with a folder's. The
// lengths are given because a plain literal would end at that NUL: 1 + 8 bytes for "computer", 1 +
// 9 for "documents".
const std::string kComputerId("\0computer", 9);
const std::string kDocumentsId("\0documents", 10);

std::string Text(unsigned id)
{
    const char* text = LoadResourceString(id);
    return text ? text : "";
}

// The entry is a folder, not a link to one.
bool IsFolderEntry(int dirFd, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Only the two names themselves match: ".config" and "..x" pass, so hidden folders are listed.
bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// The names of the folders directly in path.
std::vector<std::string> SubfolderNames(const std::string& path)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir.get())) {
        if (!IsDotOrDotDot(entry->d_name) && IsFolderEntry(::dirfd(dir.get()), entry))
            names.emplace_back(entry->d_name);
    }
    return names;
}

bool HasSubfoldersAt(int parentFd, const char* name)
{
    struct stat st {};
    // A folder's link count is 2 plus its subfolders on most file systems; only
    // a count of 2 or less (or a file system that keeps 1) needs a look inside.
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_nlink > 2)
        return true;
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    // On success the DIR owns fd and closedir closes it; here it is still ours to close.
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (dirent* entry = ::readdir(dir.get())) {
        if (!IsDotOrDotDot(entry->d_name) && IsFolderEntry(::dirfd(dir.get()), entry))
            return true;
    }
    return false;
}

ShellItem SpecialItem(ShellItemKind kind, const std::string& id, std::string name, std::string path, ShellIcon icon)
{
    ShellItem item;
    item.kind = kind;
    item.name = std::move(name);
    item.path = std::move(path);
    item.relative = ItemIdListOf({id});
    item.absolute = item.relative;
    item.icon = item.openIcon = icon;
    return item;
}

ShellItem DocumentsItem()
{
    ShellItem item = SpecialItem(ShellItemKind::Documents, kDocumentsId, Text(quelvarstrings::kDocumentsTitle),
                                 WithoutTrailingSlash(DocumentsFolder()), ShellIcon::Documents);
    item.attributes = kShellFileSystem | kShellFolder | kShellFileSystemAncestor;
    if (HasSubfolders(item.path))
        item.attributes |= kShellHasSubfolder;
    return item;
}

ShellItem ComputerItem()
{
    ShellItem item = SpecialItem(ShellItemKind::Computer, kComputerId, Text(quelvarstrings::kComputerTitle), {},
                                 ShellIcon::Computer);
    // The subfolder button is offered without reading the drives, and kShellFileSystem is left out
    // because Computer has no path of its own.
    item.attributes = kShellFolder | kShellFileSystemAncestor | kShellHasSubfolder;
    return item;
}

// The prefixes end in a slash, so "/mnt/usb" is removable and a drive mounted at "/mnt" itself is
// not.
bool IsRemovablePlace(const std::string& point)
{
    for (const char* prefix : {"/media/", "/run/media/", "/mnt/"}) {
        if (point.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

ShellItem DriveItem(const MountEntry& drive)
{
    ShellItem item;
    item.kind = ShellItemKind::Drive;
    item.path = drive.point;
    item.name = VolumeLabelOf(drive.point);
    if (item.name.empty())
        item.name = drive.point == "/" ? Text(quelvarstrings::kRootDriveTitle) : LastPathPart(drive.point);
    // The whole mount point is a single id, slashes included, such as "/media/stick";
    // PathFromIdList takes it as the start of the path.
    item.relative = ItemIdListOf({drive.point});
    item.absolute = ItemIdListOf({kComputerId, drive.point});
    item.icon = item.openIcon = IsRemovablePlace(drive.point) ? ShellIcon::RemovableDrive : ShellIcon::Drive;
    item.attributes = kShellFileSystem | kShellFolder | kShellFileSystemAncestor;
    // A drive without medium still offers its button, as the original's removable drives did.
    if (!IsDriveReady(drive.point) || HasSubfolders(drive.point))
        item.attributes |= kShellHasSubfolder;
    return item;
}

std::vector<ShellItem> FolderItems(const ShellItem& parent, const std::string& skipPath = {})
{
    std::vector<ShellItem> items;
    int fd = ::open(parent.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return items;
    for (std::string& name : SubfolderNames(parent.path)) {
        ShellItem item;
        item.path = JoinPath(parent.path, name);
        if (item.path == skipPath)
            continue;
        item.kind = ShellItemKind::Folder;
        item.attributes = kShellFileSystem | kShellFolder | kShellFileSystemAncestor | kShellCanRename;
        if (HasSubfoldersAt(fd, name.c_str()))
            item.attributes |= kShellHasSubfolder;
        item.relative = ItemIdListOf({name});
        item.absolute = JoinItemIdLists(parent.absolute, item.relative);
        item.name = std::move(name);
        items.push_back(std::move(item));
    }
    ::close(fd);
    std::sort(items.begin(), items.end(), [](const ShellItem& a, const ShellItem& b) { return CompareShellItems(a, b) < 0; });
    return items;
}

// path made absolute-looking and lexically tidy: no empty, "." or ".." components.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(at, end - at);
        // Works on the text alone, without asking the disk about links: "/a//b/./c/../d" gives a,
        // b, d, and a ".." at the top is dropped.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = end + 1;
    }
    return parts;
}

} // namespace

ShellItem DesktopItem()
{
    ShellItem item;
    item.kind = ShellItemKind::Desktop;
    item.path = WithoutTrailingSlash(DesktopFolder());
    const char* home = std::getenv("HOME");
    // A desktop that is the home folder itself would show the home folder's name, so it takes the
    // title text instead; without HOME the folder counts as its own.
    bool ownFolder = !home || WithoutTrailingSlash(home) != item.path;
    item.name = ownFolder ? LastPathPart(item.path) : std::string();
    if (item.name.empty())
        item.name = Text(quelvarstrings::kDesktopTitle);
    item.relative = item.absolute = ItemIdListOf({});
    item.attributes = kShellFileSystem | kShellFolder | kShellFileSystemAncestor | kShellHasSubfolder;
    item.icon = item.openIcon = ShellIcon::Desktop;
    return item;
}

std::vector<ShellItem> ChildrenOf(const ShellItem& parent)
{
    switch (parent.kind) {
    case ShellItemKind::Desktop: {
        // Documents has to come first: the loop below takes items.front() for the path to skip.
        std::vector<ShellItem> items{DocumentsItem(), ComputerItem()};
        // When the desktop is the home folder, its documents folder is the item above already.
        for (ShellItem& item : FolderItems(parent, items.front().path))
            items.push_back(std::move(item));
        return items;
    }
    case ShellItemKind::Computer: {
        std::vector<ShellItem> items;
        for (const MountEntry& drive : Drives())
            items.push_back(DriveItem(drive));
        return items;
    }
    default:
        return FolderItems(parent);
    }
}

// An empty path stands for the desktop; any other is filed under Computer and its drive, even one
// inside the desktop or documents folder. The folder "/media/usb/x/y" on a drive at "/media/usb"
// becomes the Computer id, "/media/usb", "x", "y".
bool IdListFromPath(const std::string& path, ItemIdList& list)
{
    if (path.empty()) {
        list = ItemIdListOf({});
        return true;
    }
    if (path[0] != '/' || !IsFolderPath(path))
        return false;
    std::vector<std::string> parts = Components(path);
    std::string tidy;
    for (const std::string& part : parts) {
        tidy += '/';
        tidy += part;
    }
    if (parts.empty())
        tidy.push_back('/');
    const MountEntry* best = nullptr;
    std::vector<MountEntry> drives = Drives();
    for (const MountEntry& drive : drives) {
        // The deepest mount point wins: with drives at "/" and "/media/usb", "/media/usb/x"
        // belongs to the second. The slash added to the point keeps "/media/usb2" from matching
        // "/media/usb".
        bool under = drive.point == "/" || tidy == drive.point || tidy.rfind(drive.point + "/", 0) == 0;
        if (under && (!best || drive.point.size() > best->point.size()))
            best = &drive;
    }
    if (!best)
        return false;
    std::vector<std::string> items{kComputerId, best->point};
    std::vector<std::string> below = Components(tidy.substr(best->point == "/" ? 0 : best->point.size()));
    items.insert(items.end(), below.begin(), below.end());
    list = ItemIdListOf(items);
    return !list.empty();
}

std::string PathFromIdList(const ItemIdList& list)
{
    std::vector<std::string> items = ItemIdsOf(list);
    // The desktop's list has no items but still holds its two closing bytes; an empty vector gives
    // no path.
    if (items.empty())
        return list.size() >= 2 ? WithoutTrailingSlash(DesktopFolder()) : std::string();
    std::string path;
    std::size_t next = 1;
    if (items[0] == kComputerId) {
        if (items.size() < 2 || items[1].empty() || items[1][0] != '/')
            return {};
        path = items[1];
        next = 2;
    } else if (items[0] == kDocumentsId) {
        path = WithoutTrailingSlash(DocumentsFolder());
    } else {
        // With neither id in front, every item is a name below the desktop folder, the first
        // included.
        path = WithoutTrailingSlash(DesktopFolder());
        next = 0;
    }
    for (; next < items.size(); ++next) {
        const std::string& name = items[next];
        // A name must stay one level: a slash would add levels, and a NUL would cut the path short
        // in system calls.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
            return {};
        path = JoinPath(path, name);
    }
    return path;
}

// Orders by bytes without regard to ASCII case, then by length, then by exact bytes, so "abc"
// precedes "ABCD" and "Docs" precedes "docs". Only identical names give 0, so a folder's sorted
// order does not depend on the order in which the directory was read.
int CompareShellItems(const ShellItem& a, const ShellItem& b)
{
    std::size_t n = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        // As unsigned, the bytes of characters outside ASCII sort after the ASCII letters even
        // where char is signed.
        unsigned char x = static_cast<unsigned char>(fold(a.name[i])), y = static_cast<unsigned char>(fold(b.name[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size() ? -1 : 1;
    return a.name.compare(b.name) < 0 ? -1 : a.name.compare(b.name) > 0 ? 1 : 0;
}

bool HasSubfolders(const std::string& path)
{
    std::string tidy = WithoutTrailingSlash(path);
    std::size_t slash = tidy.find_last_of('/');
    // These have no parent part to open, so their subfolders are listed in full. Any other path is
    // split, "/home" into "/" and "home", to use the quick link count in HasSubfoldersAt.
    if (tidy == "/" || slash == std::string::npos)
        return !SubfolderNames(tidy).empty();
    int fd = ::open(slash == 0 ? "/" : tidy.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool has = HasSubfoldersAt(fd, tidy.c_str() + slash + 1);
    ::close(fd);
    return has;
}

// Fills renamed only on success; on failure errno says why. Items listed earlier from below this
// folder keep their old paths and lists.
bool RenameShellItem(const ShellItem& item, const std::string& newName, ShellItem& renamed)
{
    if (item.kind != ShellItemKind::Folder || newName.empty() || newName == "." || newName == ".." ||
        newName.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    std::size_t slash = item.path.find_last_of('/');
    std::string folder = slash == 0 ? "/" : item.path.substr(0, slash);
    std::string target = JoinPath(folder, newName);
    // An unchanged name succeeds without a rename; the check below would otherwise find the folder
    // itself and answer EEXIST.
    if (target != item.path) {
        // renameat2's RENAME_NOREPLACE is not on every file system; a link-free check first keeps
        // the common case, and the flag closes the race where it is supported.
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
            errno = EEXIST;
            return false;
        }
        // EINVAL is the answer of a file system without RENAME_NOREPLACE, and only then is plain
        // rename tried. Other errors stand, such as EEXIST for a target that appeared after the
        // check.
        if (::renameat2(AT_FDCWD, item.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0 &&
            (errno != EINVAL || ::rename(item.path.c_str(), target.c_str()) != 0))
            return false;
    }
    renamed = item;
    renamed.name = newName;
    renamed.path = target;
    renamed.relative = ItemIdListOf({newName});
    std::vector<std::string> ids = ItemIdsOf(item.absolute);
    if (!ids.empty())
        ids.back() = newName;
    renamed.absolute = ItemIdListOf(ids);
    return true;
}

} // namespace platform
