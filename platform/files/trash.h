#pragma once
// The recycle bin stand-in: files deleted by the user go to the freedesktop
// Trash, where the desktop's file manager can restore them. The file moves
// into Trash/files/ and a Trash/info/<name>.trashinfo records its original
// path and the deletion time. Files on the home file system use the home
// Trash ($XDG_DATA_HOME/Trash); files on another file system use that file
// system's own $topdir/.Trash-$uid, since a rename cannot cross file systems.
#include <string>

namespace platform {

// True when path is in the Trash afterwards. On failure the file stays where
// it was, nothing is left in the Trash, and errno tells why.
bool MoveToTrash(const std::string& path);

// The Trash folder used for files on the file system that holds path
// (with a trailing '/').
std::string TrashFolderFor(const std::string& path);

} // namespace platform
