#pragma once
// Starting the tile memory manager of a picture-editing program: a memory
// budget from the machine's memory and one spill file in the cache folder,
// with room kept free on its file system.
#include "imaging/tiles/tmmtiles.h"

#include <cstdint>
#include <functional>
#include <string>

// What the machine offers. Start-up and the tile memory manager ask the same
// source, so a test that sets one pins the machine for both.
struct MachineSource {
    std::function<uint64_t()> usableMemory;                         // bytes
    std::function<uint64_t(const std::string& path)> freeDiskBytes; // of the file system holding path
};
// Replaces the source; one with empty functions restores the real machine.
void SetMachineSource(MachineSource source);

// Too little free space for the spill file: the error start-up reports.
constexpr int16_t kErrorNoSpillSpace = -6001;
constexpr uint32_t kMinimumSpillReserveKB = 1024;

// The budget in KB: 70% of the memory less 2.5 MB, at least 3072, at most 65535.
uint16_t TileMemoryBudgetKB(uint64_t memoryBytes);

struct SpillSpace {
    uint32_t reserveKB; // kept free on the file system
    uint32_t initialKB; // the spill file's first size
};
// Up to 4 MB of the free space is kept free, up to 4 MB of the rest is the first size.
SpillSpace SpillSpaceFor(uint64_t freeKB);

// Starts the manager with the budget and the spill file TmmSpillFilePath().
// 0; kErrorNoSpillSpace when less than 1 MB is free there (nothing started);
// the image error 10 when the manager cannot start (its spill file cannot be made).
int StartTileMemory(TmmLowMemoryHandler lowMemory);
