/*
 * Sizes the tile memory manager from usable memory and free disk space, then starts it. Both
 * figures come through Source(), which prefers a replaced query and otherwise asks the platform.
 */
#include "tilememorystartup.h"

#include "imaging/tiles/tmmglue.h"
#include "platform/files/folders.h"
#include "platform/files/volumes.h"
#include "platform/system/memorystatus.h"

#include <algorithm>

namespace {

constexpr uint32_t kSpillKB = 4096;

MachineSource& Source()
{
    static MachineSource source;
    return source;
}

uint64_t UsableMemory() { return Source().usableMemory ? Source().usableMemory() : platform::UsableMemoryBytes(); }

uint64_t FreeDiskBytes(const std::string& path)
{
    return Source().freeDiskBytes ? Source().freeDiskBytes(path) : platform::FreeDiskBytes(path);
}

} // namespace

void SetMachineSource(MachineSource source)
{
    // Copied out first, because the move below empties source.
    TmmSetFreeSpaceQuery(source.freeDiskBytes);
    Source() = std::move(source);
}

uint16_t TileMemoryBudgetKB(uint64_t memoryBytes)
{
    // 7/10 of the bytes without overflow, then KB less 2.5 MB.
    const uint64_t seventenths = memoryBytes / 10 * 7 + memoryBytes % 10 * 7 / 10;
    // Signed, so a small machine goes negative or low and is raised to 3072 instead of wrapping.
    // 16 MB gives 11468 - 2560 = 8908; from about 95 MB the upper limit applies.
    const int64_t budget = int64_t(seventenths / 1024) - 2560;
    return uint16_t(std::clamp<int64_t>(budget, 3072, 65535));
}

SpillSpace SpillSpaceFor(uint64_t freeKB)
{
    // The reserve is served first: 6000 KB free gives 4096 and 1904, while 3000 gives 3000 and 0.
    const uint64_t reserve = std::min<uint64_t>(kSpillKB, freeKB);
    const uint64_t initial = std::min<uint64_t>(kSpillKB, freeKB - reserve);
    return {uint32_t(reserve), uint32_t(initial)};
}

int StartTileMemory(TmmLowMemoryHandler lowMemory)
{
    const uint16_t budget = TileMemoryBudgetKB(UsableMemory());
    const std::string path = TmmSpillFilePath();
    const SpillSpace space = SpillSpaceFor(FreeDiskBytes(platform::CacheFolder()) / 1024);
    if (space.reserveKB < kMinimumSpillReserveKB)
        return kErrorNoSpillSpace;
    const TmmSpillSetup spill{path, space.initialKB, space.reserveKB};
    return TmmStart(0, budget, 1, &spill, std::move(lowMemory));
}
