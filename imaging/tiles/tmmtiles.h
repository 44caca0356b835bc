#pragma once
// The tile memory manager: pixels of large pictures kept in tiles of 48 KB, of
// which at most a budgeted number are in memory at once; the others live in spill
// files. One process-wide manager, used on the user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "tmmerrors.h"

constexpr uint32_t kTmmTileBytes = 49152;
constexpr int kTmmMaxSpillFiles = 4;

// Called when no tile memory (reason 1) or no spill space (reason 2) can be had:
// frees something and returns non-zero, or returns 0 when nothing is left.
// It may delete tile-memory images.
using TmmLowMemoryHandler = std::function<int(int reason)>;

struct TmmSpillSetup {
    std::string path;     // full path of the file
    uint32_t initialKB;   // pre-extended size
    uint32_t reserveKB;   // space of its file system that growing the file leaves free
};

// Starts the manager (stopping a running one first): a budget of memoryKB / 48
// resident tiles and spillCount (at most 4) spill files. 0 or a TmmError.
int16_t TmmStartup(uint16_t flags, uint16_t memoryKB, int spillCount, const TmmSpillSetup setups[],
                   TmmLowMemoryHandler handler);
// Frees every tile, closes and removes the spill files. Always 0.
int16_t TmmShutdown();

// Tests replace the free-space query of the spill files' file system to reach
// the "no spill space" paths; an empty function restores the real answer.
using TmmFreeSpaceQuery = std::function<uint64_t(const std::string& path)>;
void TmmSetFreeSpaceQuery(TmmFreeSpaceQuery query);

// What the manager holds, for diagnostics and tests.
struct TmmSpillStats {
    uint32_t sizeTiles;
    uint32_t slotsUsed;
};
struct TmmStats {
    bool started;
    uint16_t residentCount;
    uint16_t residentLimit;
    int tileNumbers;  // tile numbers handed out so far
    int spillFiles;   // open spill files
    TmmSpillStats spill[kTmmMaxSpillFiles];
    uint32_t tilesWritten;  // tiles written to a spill file since start-up
    uint32_t tilesRead;     // tiles read back from one
};
TmmStats TmmGetStats();
// The manager's code behind the last failure that the image classes reported.
int16_t TmmLastError();
