#pragma once
// How much memory the machine can give the programs, from the kernel's meminfo.
#include <cstdint>
#include <string>

namespace platform {

// The smaller of the physical memory (MemTotal) and what can still be had
// (MemAvailable + SwapFree), in bytes; 0 when meminfo cannot be read.
uint64_t UsableMemoryBytes();
// The same, from the text of a meminfo file; 0 when a field is missing.
uint64_t UsableMemoryBytes(const std::string& meminfo);

} // namespace platform
