#pragma once
// What a drag over the contact sheet or the disk folder tree shows and what
// its drop does, as plain decisions the views call with what they know.
#include "platform/shell/fileoperation.h"

#include <string>
#include <vector>

enum DropEffect : unsigned { kDropEffectNone = 0, kDropEffectCopy = 1, kDropEffectMove = 2 };

// The contact sheet: files are always copied (camera pictures of our own drag
// moved from where the drag wrote them); a sheet that shows no folder takes none.
unsigned SheetDragEnterEffect(bool offersFiles);
unsigned SheetDragOverEffect(bool namesFiles, const std::string& shownFolder);
// The operation a drop on a sheet runs: dropped folders give their files,
// flat, not their subfolders.
platform::FileOperation SheetDropOperation(const std::vector<std::string>& dropped, const std::string& shownFolder,
                                           bool ownCameraDrag);

// The disk folder tree.
enum class TreeTarget { None, Computer, Drive, Folder };
struct TreeDragState {
    bool offersFiles = false;
    bool cameraMark = false;       // camera pictures are copied, never moved
    bool control = false, shift = false;
    TreeTarget target = TreeTarget::None;
    std::string targetPath;        // the target item's folder
    bool targetReady = true;       // a drive target: its drive is ready
    bool targetExists = true;      // the target's folder exists
    std::string sourcePath;        // the folder dragged out of the tree, else the first dropped file (none for camera pictures)
};
// Ctrl copies, otherwise a move.
unsigned TreeDragEnterEffect(bool offersFiles, bool control);
// Ctrl copies, Shift moves; without either, a move on the same file system and
// a copy onto another. Camera pictures are copied (their files are written
// only at the drop, so there is no source to compare). The computer, a drive not ready and a folder that is
// gone take nothing (the tree then shows no highlight and a drop beeps).
unsigned TreeDragOverEffect(const TreeDragState& state);

// A folder of the tree dropped onto another folder of it.
enum class FolderDropRefusal { None, OntoItself, OntoParent };
// Onto itself or into its own tree (a beep), or onto its parent, where it
// already is (a beep and kMoveToSameFolder).
FolderDropRefusal RefuseFolderDrop(const std::string& dragged, const std::string& target);

// Files dropped onto a folder of the tree.
struct TreeFileDrop {
    platform::FileOperation transfer;       // the copy or move into the folder
    std::vector<std::string> deleteAfter;   // camera pictures written for our own drag, gone once copied
    bool treeChanged = false;               // a folder is among the files
};
// Camera pictures (the mark) are copied whatever copy says. Only in a drag of
// our own do they get the program's picture names (namePictures, "Name
// Setting" 1) and are their files deleted afterwards, and only those in the
// cache folder, where camera drags write them.
TreeFileDrop PlanTreeFileDrop(const std::vector<std::string>& dropped, const std::string& targetFolder, bool copy,
                              bool cameraMark, bool ownCameraDrag, bool namePictures);
// Runs the transfer; when it went through whole, deletes what the plan says.
// Answers the transfer's success.
bool RunTreeFileDrop(TreeFileDrop& drop);
