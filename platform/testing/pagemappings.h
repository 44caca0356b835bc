#pragma once
// What the kernel says about this process's memory mappings (/proc/self/smaps),
// for tests of where picture-sized blocks live.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvtest {

struct Mapping {
    std::uintptr_t start = 0;
    std::size_t bytes = 0;
    bool hugePagesAdvised = false;  // MADV_HUGEPAGE ("hg" among its VmFlags)
};

std::vector<Mapping> Mappings();
// The mapping holding address; bytes 0 when none does.
Mapping MappingAt(const void* address);
// True when this kernel offers transparent huge pages at all.
bool HugePagesOffered();

} // namespace zvtest
