#include "cameradropplace.h"

#include "folders.h"

#include <cstdlib>
#include <vector>

std::string MakeCameraStagingFolder()
{
    std::string parent = platform::CacheFolder() + "Camera Drops/";
    if (!platform::MakeFolders(parent))
        return {};
    std::string pattern = parent + "drop-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!::mkdtemp(path.data())) // mode 0700
        return {};
    return std::string(path.data()) + "/";
}
