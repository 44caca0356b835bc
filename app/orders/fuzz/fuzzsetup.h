#pragma once
// What the order fuzz targets share: the program's string table, a private
// home (settings, data and cache folders) made once per process, and files
// written there.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ordersfuzz {

// The string table in place and the private home made (once); its path, ending with '/'.
const std::string& Prepare();
// Makes the folder (its parent exists); true when it is there.
bool MakeFolder(const std::string& path);
// Replaces path's content with the bytes; aborts when that cannot be done.
void WriteBytes(const std::string& path, const uint8_t* data, std::size_t size);

} // namespace ordersfuzz
