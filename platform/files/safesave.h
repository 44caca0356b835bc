#pragma once
// Safe saves: new content is written to a temporary file beside the target and
// replaces it in one atomic rename, so the target is always either wholly old
// or wholly new, whatever happens in between.
//
// A target reached through symbolic links is the file they lead to: the
// temporary file is made beside that file and renamed over it, so the links
// stay links and their file gets the new content. Other names of the file
// (hard links) keep the old content: that is what replacing in one step means.
#include <string>

namespace platform {

// The file a save to target replaces: target, or the file its symbolic links
// lead to. False (errno set) for a link that leads nowhere (ENOENT), and for
// an existing target that is not a regular file (EISDIR, kNotRegularFile).
bool ResolveSaveTarget(const std::string& target, std::string& resolved);
// Creates an empty temporary file named <prefix>XXXXXX.TMP beside the file a
// save to target replaces, opened for reading and writing and locked against
// other openers. When that file exists, the temporary one gets its permissions
// and, where the process may set them (root), its owner and group. A file
// that no one may write (no write bit) is refused with EACCES, for root too.
// The descriptor, or -1 (errno set, as ResolveSaveTarget or the create).
int CreateTempBeside(const std::string& target, const std::string& prefix, std::string& tempPath);
// Flushes the temporary file's content to the disk.
bool SyncFile(int fd);
// Makes the folder entry of a newly created file durable.
bool SyncFolderOf(const std::string& path);
// Renames temp over the file a save to target replaces, in one step, and
// makes the rename durable. On failure (errno set) both files stay as they were.
bool CommitReplace(const std::string& temp, const std::string& target);
// CommitReplace without the wait for the disk: the rename is made and folder
// receives the folder that holds the file, whose flush makes the rename durable.
bool RenameOver(const std::string& temp, const std::string& target, std::string& folder);
// True when both paths name the same file (device and inode).
bool SameFile(const std::string& a, const std::string& b);

} // namespace platform
