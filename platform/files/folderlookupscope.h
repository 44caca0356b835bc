#pragma once
// While a scope lives, GetFileInfo on its thread looks each file up relative
// to its folder's descriptor, which stays open while the files asked for lie
// in the same folder: reading the attributes of a folder's files one after
// another (a sort of a contact sheet) then costs one short lookup each instead
// of a walk of the whole path. What is read is the same file's attributes, read
// at the moment of the call; a folder renamed or replaced while the scope lives
// is still the one opened, so a scope lasts for one pass over a list, no longer.
// Scopes nest: the innermost is used, and the outer one returns with its end.
#include "fileio.h"
#include "uniquefd.h"

#include <string>

namespace platform {

class FolderLookupScope {
public:
    FolderLookupScope();
    ~FolderLookupScope();
    FolderLookupScope(const FolderLookupScope&) = delete;
    FolderLookupScope& operator=(const FolderLookupScope&) = delete;

    // The innermost scope of the calling thread, or null.
    static FolderLookupScope* Current();
    // GetFileInfo's answer for path: relative to the descriptor of its folder
    // (opened when the folder differs from the last one's). A path without a
    // folder, or a folder that cannot be opened, is looked up whole.
    bool Read(const std::string& path, FileInfo& info);

private:
    FolderLookupScope* outer_;
    std::string folder_;
    bool opened_ = false; // folder_ was tried; fd_ holds it when it could be opened
    UniqueFd fd_;
};

} // namespace platform
