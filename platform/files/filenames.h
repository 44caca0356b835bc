#pragma once
// File names as the original platform compared them: ignoring case. Stored
// paths and names typed by users find their files whatever the case on disk.
// Case folds ASCII letters only.
#include <optional>
#include <string>
#include <vector>

namespace platform {

bool NamesEqualIgnoreCase(const std::string& a, const std::string& b);
// '*' matches any run of characters, '?' exactly one (UTF-8) character;
// "*.*" matches every name, with or without a dot.
bool MatchesNamePattern(const std::string& pattern, const std::string& name);
// The name of the entry of folder that equals name ignoring case, the exact
// spelling first; nothing when there is none.
std::optional<std::string> FindNameInFolder(const std::string& folder, const std::string& name);
// The names in folder that match pattern ("." and ".." never), in no particular order.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern);
// The path as it is spelled on disk: every component that does not exist as
// written is looked up ignoring case. From the first component that matches
// nothing, the rest stays as written.
std::string ResolvePathIgnoreCase(const std::string& path);

} // namespace platform
