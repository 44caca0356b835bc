#pragma once
// Where the programs find and keep their files. Every folder is returned with
// a trailing '/'. The program folder is read-only; everything the programs
// write goes to the per-user folders, which are created (mode 0700) on first use.
#include <string>

namespace platform {

// The folder of the running executable.
std::string ProgramFolder();

// $XDG_CONFIG_HOME/Zentova/ (settings).
std::string ConfigFolder();
// $XDG_CACHE_HOME/Zentova/ (spill file, staging and temporary files).
std::string CacheFolder();
// $XDG_DATA_HOME/Zentova/Quelvar/ (orders, logs, help pages).
std::string DataFolder();
// $XDG_DATA_HOME/ itself (~/.local/share/, not created): the user's data home, where the
// Trash lies and the desktop looks for the user's file types and program entries.
std::string DataHomeFolder();
// $XDG_RUNTIME_DIR/Zentova/ when set, else the cache folder (locks of running programs).
std::string RuntimeFolder();
// The user's personal documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents when it
// exists, else the home folder.
std::string DocumentsFolder();
// The user's desktop folder, found as the documents folder is: $XDG_DESKTOP_DIR, else
// ~/Desktop when it exists, else the home folder.
std::string DesktopFolder();

// Creates path and its missing parents with mode 0700; true when it exists afterwards.
bool MakeFolders(const std::string& path);

} // namespace platform
