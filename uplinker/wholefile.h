#pragma once
// Small files read and written whole through the framework's disk file: names
// found ignoring case, and writes through its safe save, so a file is only
// ever wholly old or wholly new.
#include <cstdint>
#include <string>

// The whole content of path; false when it cannot be read or is larger than limit.
bool ReadWholeFile(const std::string& path, std::string& bytes, uint32_t limit);
// Replaces path by bytes; on failure the old file stays as it was.
bool SaveWholeFile(const std::string& path, const std::string& bytes);
