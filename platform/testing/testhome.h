#pragma once
// Every test process runs with HOME and the XDG folders pointed at a fresh
// private folder, removed when the process ends, so tests never touch the
// user's settings or files and never see each other's.
#include <string>
#include <vector>

namespace zvtest {

// The private home folder of this test process, with a trailing '/'.
const std::string& TestHome();

// Writes size bytes of content to path (creating or replacing it); true on success.
bool WriteFile(const std::string& path, const std::string& content);
// The whole content of path, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
// The names of the entries of folder, sorted; empty when it cannot be read.
std::vector<std::string> FilesIn(const std::string& folder);

} // namespace zvtest
