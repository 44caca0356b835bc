#pragma once
// Lets the user pick a folder, starting at a given one. Qt's own dialog
// (not the desktop's) shows the folders.
#include <string>

// Modes of ChooseFolder.
enum ChooseFolderMode {
    // Owned by the main window; the result is the folder followed by "/*.*".
    kChooseFolderPattern = 2,
    // As 2, but the start folder itself cannot be chosen (OK is disabled on it).
    kChooseFolderOther = 4,
    kChooseFolderOtherToo = 5,
    // Owned by the active window; the result is the bare folder.
    kChooseFolderBare = 6,
};

// path: the start folder in, the result out. 1 when a folder was chosen;
// 0 when the user cancelled (path keeps its start text).
int ChooseFolder(std::string& path, int mode);
