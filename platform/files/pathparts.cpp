/*
 * Splits and joins '/'-separated paths as plain text, leaving "..", "." and links unresolved;
 * IsFolderPath alone asks the file system.
 */
#include "pathparts.h"

#include <sys/stat.h>

namespace platform {

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string LastPathPart(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentPath(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // The root becomes an empty prefix, so "/" and "b" join as "/b"; another folder such as "/a"
    // gives "/a/b".
    std::string path = folder == "/" ? std::string() : folder;
    return path.append(1, '/').append(name);
}

bool IsFolderPath(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace platform
