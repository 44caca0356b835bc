#pragma once
// Absolute item id lists, the form in which dragged files are also offered to
// file managers that take the shell's "Shell IDList Array": one item per
// component of the path (a 16-bit little-endian size that counts itself, then
// the name's bytes), closed by a 16-bit zero. The desktop's own list is the
// zero alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The list of an absolute path; empty when the path is not absolute.
std::vector<uint8_t> ItemIdListFromPath(const std::string& path);
// The size in bytes of the list at list, its closing zero included; 0 for null.
std::size_t ItemIdListSize(const uint8_t* list);
