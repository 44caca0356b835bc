#pragma once
// Reading and writing whole runs of bytes. SafeSave never leaves a
// half-written file behind: the bytes go to a temporary file ("GQX" prefix) in
// the same folder, which takes the file's name only once it is complete.
#include <string>
#include <sys/types.h>

// Writes all of bytes to fd, retrying short writes; false when that fails.
bool WriteAll(int fd, const std::string& bytes);
// Reads n bytes unless the file ends first: the count read, or -1 on failure.
ssize_t ReadAll(int fd, void* buffer, std::size_t n);

// True when path now holds exactly bytes (mode 0600); on failure the old file is unchanged.
bool SafeSave(const std::string& path, const std::string& bytes);

// The whole content of a small file; false when it cannot be read or is larger than limit.
bool ReadSmallFile(const std::string& path, std::string& bytes, std::size_t limit);
