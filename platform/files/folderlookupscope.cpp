/*
 * Reads file attributes through a cached descriptor of the last folder asked for. Scopes form a
 * per-thread stack linked through outer_, so they must end in reverse order on the thread that
 * made them.
 */
#include "folderlookupscope.h"

#include <fcntl.h>
#include <string_view>

namespace platform {

namespace {

thread_local FolderLookupScope* current = nullptr;

} // namespace

FolderLookupScope::FolderLookupScope() : outer_(current) { current = this; }

FolderLookupScope::~FolderLookupScope() { current = outer_; }

FolderLookupScope* FolderLookupScope::Current() { return current; }

bool FolderLookupScope::Read(const std::string& path, FileInfo& info)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return GetFileInfoAt(AT_FDCWD, path.c_str(), info);
    // "/name" lies in the root.
    std::string_view folder(path.data(), slash == 0 ? 1 : slash);
    // opened_ is set even when open fails, so later files of that folder go straight to the full
    // path without another attempt.
    if (!opened_ || folder != folder_) {
        folder_.assign(folder);
        fd_ = UniqueFd(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        opened_ = true;
    }
    if (!fd_)
        return GetFileInfoAt(AT_FDCWD, path.c_str(), info);
    return GetFileInfoAt(fd_.Get(), path.c_str() + slash + 1, info);
}

} // namespace platform
