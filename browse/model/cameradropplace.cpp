/*
 * Makes a fresh staging folder for each camera drop, first clearing away the empty ones left by
 * earlier drops.
 */
#include "cameradropplace.h"

#include "platform/files/folders.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kDropPrefix[] = "drop-";

// Removes the empty drop folders in parent (rmdir leaves any that still hold files).
void RemoveEmptyDropFolders(const std::string& parent)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parent.c_str()), ::closedir);
    if (!dir)
        return;
    std::vector<std::string> names;
    // Names are gathered first so that no folder is removed while readdir is still walking the
    // parent.
    while (dirent* entry = ::readdir(dir.get())) {
        if (std::string(entry->d_name).rfind(kDropPrefix, 0) == 0)
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names)
        ::rmdir((parent + name).c_str());
}

} // namespace

std::string MakeCameraStagingFolder()
{
    std::string parent = platform::CacheFolder() + "Camera Drops/";
    if (!platform::MakeFolders(parent))
        return {};
    // Must run before mkdtemp, or it would remove the new, still empty folder too.
    RemoveEmptyDropFolders(parent);
    std::string pattern = parent + kDropPrefix + "XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!::mkdtemp(path.data())) // mode 0700
        return {};
    return std::string(path.data()) + "/";
}
