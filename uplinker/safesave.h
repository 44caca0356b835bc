#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file ("GQX" prefix) in the same folder, which takes the
// file's name only once it is complete.
#include <string>

// True when path now holds exactly bytes (mode 0600); on failure the old file is unchanged.
bool SafeSave(const std::string& path, const std::string& bytes);

// The whole content of a small file; false when it cannot be read or is larger than limit.
bool ReadSmallFile(const std::string& path, std::string& bytes, std::size_t limit);
