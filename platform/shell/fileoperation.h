#pragma once
// The shell's file operation: copy, move or delete a list of paths. Questions
// (replace a file? delete?) and errors (with the system's text for them) go
// through the message service. No fixed sizes: any number of paths of any
// length.
#include <string>
#include <vector>

namespace platform {

enum class FileOperationKind { Move = 1, Copy = 2, Delete = 3 };

enum FileOperationFlag : unsigned {
    kFofMultiDestFiles = 0x1,    // to holds one destination path per source
    kFofSilent = 0x4,            // no progress (none is shown in any case)
    kFofNoConfirmation = 0x10,   // replace and delete without asking
    kFofAllowUndo = 0x40,        // delete to the Trash
    kFofFilesOnly = 0x80,        // a pattern source takes files only, not folders
    kFofNoConfirmMkdir = 0x200,  // a missing destination folder is made without asking (it always is)
    kFofNoErrorUi = 0x400,       // errors are answered, not shown
};

struct FileOperation {
    FileOperationKind kind = FileOperationKind::Copy;
    // Sources. A last component holding '*' or '?' is a pattern that stands for
    // the entries of its folder that match it ("dir/*.*": all of them).
    std::vector<std::string> from;
    // Copy and move: the destination folder (made when missing), or with
    // kFofMultiDestFiles one destination path per source. Delete: unused.
    std::vector<std::string> to;
    unsigned flags = 0;
    // Set when the user cancelled a question; the operation then answers 0.
    bool anyOperationsAborted = false;
};

// Runs op: 0 when it went through (or the user cancelled), otherwise the errno
// value of the first failure, at which it stopped. A file is never copied or
// moved onto itself, nor a folder into itself. A move across file systems
// copies, then deletes the source only when its copy is whole. A replaced file
// is written aside and renamed over the old one, so a failed copy keeps it.
int RunFileOperation(FileOperation& op);

} // namespace platform
