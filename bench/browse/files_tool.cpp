// The shell's file operations as a whole process, for files_bench.py (no Qt, so a run pays no
// more start-up than the peers do):
//   files_tool copy <source folder> <destination folder>   every file of the source copied into the destination
//   files_tool trash <folder>                              every file of the folder moved to the Trash
#include "platform/shell/fileoperation.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: files_tool copy <from> <to> | trash <folder>\n");
    return 2;
}

int RunOperation(platform::FileOperationKind kind, const std::string& from, const std::vector<std::string>& to)
{
    platform::FileOperation op{kind, {from + "/*"}, to,
                               platform::kFofSilent | platform::kFofNoConfirmation | platform::kFofNoConfirmMkdir |
                                   platform::kFofAllowUndo | platform::kFofNoErrorUi};
    int result = platform::RunFileOperation(op);
    if (result != 0)
        std::fprintf(stderr, "files_tool: %s\n", std::strerror(result));
    return result == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "copy" && argc == 4)
        return RunOperation(platform::FileOperationKind::Copy, argv[2], {argv[3]});
    if (command == "trash" && argc == 3)
        return RunOperation(platform::FileOperationKind::Delete, argv[2], {});
    return Usage();
}
