#pragma once
// The shell namespace the disk folder tree shows: the desktop as the root,
// with the documents folder, the computer (one drive per mounted real file
// system) and the desktop's own subfolders below it, and the folders below
// those. Every item carries its place as an item id list: the computer's and
// the documents folder's items are a NUL byte and a word (no file name holds
// one), a drive's is its mount point (no file name holds a '/'), a folder's
// is its name.
#include "itemidlist.h"

#include <string>
#include <vector>

namespace platform {

enum class ShellItemKind { Desktop, Documents, Computer, Drive, Folder };
enum class ShellIcon { Desktop, Documents, Computer, Drive, RemovableDrive, Folder, OpenFolder };

// The item attributes a folder tree tests.
enum ShellAttribute : unsigned {
    kShellCanRename = 0x10u,
    kShellFileSystemAncestor = 0x10000000u,
    kShellFolder = 0x20000000u,
    kShellFileSystem = 0x40000000u,
    kShellHasSubfolder = 0x80000000u,
};

struct ShellItem {
    ShellItemKind kind = ShellItemKind::Folder;
    std::string name;        // the display name, the item's label
    std::string path;        // its file-system path, no trailing '/' (but "/"); empty for the computer
    ItemIdList relative;     // its id within its parent
    ItemIdList absolute;     // its id from the desktop
    unsigned attributes = 0;
    ShellIcon icon = ShellIcon::Folder;
    ShellIcon openIcon = ShellIcon::OpenFolder;
};

// The root: the desktop folder's name, or kDesktopTitle when the desktop is
// the home folder itself.
ShellItem DesktopItem();

// The children of parent, in the order a tree shows them: for the desktop the
// documents folder, the computer, then the desktop's subfolders by name; for
// the computer its drives by mount point; for any other item its subfolders by
// name, ignoring case. Hidden folders are listed; links to folders are not.
// Empty when the folder cannot be read.
std::vector<ShellItem> ChildrenOf(const ShellItem& parent);

// The id list of a folder's path: the computer, the drive holding it (the
// longest mount point) and the components below; the desktop's list for the
// empty path. False when path is no existing folder or lies on no drive.
bool IdListFromPath(const std::string& path, ItemIdList& list);
// The file-system path of an id list; empty for the computer and for lists
// that name nothing.
std::string PathFromIdList(const ItemIdList& list);

// The tree's sort order of two items of one parent: by name ignoring case,
// then as spelled.
int CompareShellItems(const ShellItem& a, const ShellItem& b);

// The folder at path holds at least one folder (hidden ones count, links do not).
bool HasSubfolders(const std::string& path);

// Gives a folder item a new name in its parent folder, never replacing
// another entry; renamed is the item under its new name. False (errno says
// why) for a special item, a name that is empty, "." or "..", or holds a '/',
// or when the file system refuses.
bool RenameShellItem(const ShellItem& item, const std::string& newName, ShellItem& renamed);

} // namespace platform
