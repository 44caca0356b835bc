#pragma once
// Taking paths apart and putting them together, as text ('/' separated).
#include <string>

namespace platform {

// path without trailing '/' ("/" stays "/").
std::string WithoutTrailingSlash(std::string path);
// The last component of path ("b" of "/a/b").
std::string LastPathPart(const std::string& path);
// The folder holding path ("/a" of "/a/b", "/" of "/a" and of "/", "." of "b").
std::string ParentPath(const std::string& path);
// folder + '/' + name, without doubling the root's '/'.
std::string JoinPath(const std::string& folder, const std::string& name);
// path names a folder (links followed).
bool IsFolderPath(const std::string& path);

} // namespace platform
