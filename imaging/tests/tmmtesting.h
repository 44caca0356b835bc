#pragma once
// Starting and stopping the tile memory manager around a test.
#include <string>

#include "tmmtiles.h"

#include "platform/files/folders.h"
#include "platform/testing/testhome.h"

namespace tmmtest {

inline std::string SpillPath() { return platform::CacheFolder() + "TMMSPILL.TMP"; }

// One spill file in the cache folder.
inline int16_t Start(uint16_t memoryKB, uint32_t spillKB = 4096, uint32_t reserveKB = 0,
                     TmmLowMemoryHandler handler = nullptr)
{
    TmmSpillSetup setup{SpillPath(), spillKB, reserveKB};
    return TmmStartup(0, memoryKB, 1, &setup, std::move(handler));
}

struct Stopper {
    ~Stopper()
    {
        TmmShutdown();
        TmmSetFreeSpaceQuery(nullptr);
    }
};

} // namespace tmmtest
