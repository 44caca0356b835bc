/*
 * Scans meminfo text word by word for three fields and turns them into one byte count; the
 * parameterless overload just feeds it the kernel's file, so an unreadable file ends as missing
 * fields.
 */
#include "memorystatus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

uint64_t UsableMemoryBytes(const std::string& meminfo)
{
    // Lines of "Name:   <number> kB".
    std::istringstream in(meminfo);
    std::string name;
    uint64_t total = 0, available = 0, swapFree = 0;
    int found = 0;
    while (in >> name) {
        uint64_t kb = 0;
        if (!(in >> kb))
            break;
        in.ignore(64, '\n');
        if (name == "MemTotal:")
            total = kb, found |= 1;
        else if (name == "MemAvailable:")
            available = kb, found |= 2;
        else if (name == "SwapFree:")
            swapFree = kb, found |= 4;
    }
    if (found != 7)
        return 0;
    // With 8000 kB total, 6000 available and 4000 of free swap, the sum 10000 is capped to 8000
    // kB, giving 8192000 bytes.
    return std::min(total, available + swapFree) * 1024;
}

uint64_t UsableMemoryBytes()
{
    std::ifstream file("/proc/meminfo");
    std::ostringstream text;
    text << file.rdbuf();
    return UsableMemoryBytes(text.str());
}

} // namespace platform
