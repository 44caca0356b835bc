#pragma once
// Safe saves: new content is written to a temporary file beside the target and
// replaces it in one atomic rename, so the target is always either wholly old
// or wholly new, whatever happens in between.
#include <string>

namespace platform {

// Creates an empty temporary file named <prefix>XXXXXX.TMP in the folder of
// target, with the target's permissions when it exists, opened for reading
// and writing and locked against other openers. The descriptor, or -1 (errno set).
int CreateTempBeside(const std::string& target, const std::string& prefix, std::string& tempPath);
// Flushes the temporary file's content to the disk.
bool SyncFile(int fd);
// Renames temp over target in one step and makes the rename durable. On
// failure (errno set) both files stay as they were.
bool CommitReplace(const std::string& temp, const std::string& target);
// True when both paths name the same file (device and inode).
bool SameFile(const std::string& a, const std::string& b);

} // namespace platform
