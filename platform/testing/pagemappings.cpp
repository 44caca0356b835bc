/*
 * Reads the kernel's text files on this process's memory, so that tests can see which mappings
 * were advised to use huge pages.
 */
#include "pagemappings.h"

#include <fstream>
#include <sstream>
#include <string>

namespace zvtest {

std::vector<Mapping> Mappings()
{
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        // A mapping's first line: "start-end perms offset dev inode [path]".
        if (line.find(':') > line.find(' ') && (fields >> std::hex >> start >> dash >> end) && dash == '-') {
            mappings.push_back({start, std::size_t(end - start), false});
        } else if (line.rfind("VmFlags:", 0) == 0 && !mappings.empty()) {
            // Flags follow their mapping's first line, so they belong to the last entry. The added
            // space lets "hg" match at the line's end.
            mappings.back().hugePagesAdvised = (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return mappings;
}

// Takes a fresh snapshot per call. The end is exclusive, and an unmapped address gives an empty
// Mapping.
Mapping MappingAt(const void* address)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    for (const Mapping& m : Mappings())
        if (a >= m.start && a < m.start + m.bytes)
            return m;
    return {};
}

bool HugePagesOffered()
{
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    // The kernel brackets the mode in force; an unreadable file counts as not offered.
    return std::getline(enabled, modes) && modes.find("[never]") == std::string::npos;
}

} // namespace zvtest
