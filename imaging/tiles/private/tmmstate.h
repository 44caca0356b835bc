#pragma once
// The manager's process-wide state and the tile operations that the image layer
// builds on. Private to the tile memory manager.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tmmspillfile.h"
#include "tmmtilepool.h"
#include "tmmtiles.h"

#include "platform/system/memory.h"

constexpr uint32_t kTmmTableBytes = 0x20000;
constexpr int kTmmHandleLimit = 2048;  // handles run from 0 to kTmmHandleLimit + 7
// The handle table at the start of the table block: one 32-bit record offset per handle.
constexpr uint32_t kTmmHandleTableBytes = ((kTmmHandleLimit * 4 + 35) / 4) * 4;

// A tile number below zero is a constant tile 0x8000 | fill: every byte equals
// the fill, and it costs neither memory nor disk.
inline bool TmmIsConstantTile(int16_t tile) { return tile < 0; }
inline int16_t TmmConstantTile(uint8_t fill) { return int16_t(0x8000 | fill); }
inline uint8_t TmmTileFill(int16_t tile) { return uint8_t(tile & 0xFF); }

enum : uint8_t { kTmmTileResident = 0x04, kTmmTileDirty = 0x20 };

struct TmmTileDescriptor {
    uint8_t flags = 0;
    // Images listing the tile. Wide enough for every image there can be to share
    // one tile (256 groups), so it never wraps.
    uint32_t shareCount = 0;
    uint8_t spillFile = 0;
    std::byte* memory = nullptr;            // while resident
    uint16_t spillSlot = 0;                 // 1-based; 0 while it has none
    uint16_t newer = 0;                     // toward the newest end of the LRU list, or free-list link
    uint16_t older = 0;
};

struct TmmLockSlot {
    int16_t tile = 0;
    std::byte* address = nullptr;
};

struct TmmSpillState {
    TmmSpillFile file;
    uint32_t sizeTiles = 0;
    uint32_t slotsUsed = 0;  // the highest slot handed out
    uint32_t reserveKB = 0;
};

struct TmmManager {
    bool started = false;
    uint16_t flags = 0;
    platform::BlockHandle table = nullptr;
    std::byte* tableAddress = nullptr;
    uint32_t recordMark = kTmmTableBytes;  // offset of the lowest image record
    // End of the tile table, which grows upward after the handle table by four
    // bytes per tile number, so that tiles and image records share the block's
    // room; the descriptors themselves live in `tiles`.
    uint32_t tileTableEnd = kTmmHandleTableBytes + 4;
    std::vector<TmmTileDescriptor> tiles{1};  // indexed by tile number; entry 0 unused
    uint16_t newest = 0, oldest = 0;
    uint16_t freeWithSlot = 0, freeWithoutSlot = 0;
    uint16_t residentCount = 0, residentLimit = 0;
    TmmTilePool tileMemory;
    TmmLockSlot slots[2];
    int16_t current = 0;  // the current image handle
    int readsInPassing = 0;  // open TmmReadsInPassing scopes
    uint32_t tilesWritten = 0, tilesRead = 0;
    TmmSpillState spill[kTmmMaxSpillFiles];
    int spillCount = 0;
    int openCount = 0;
    TmmLowMemoryHandler handler;
    int16_t lastError = 0;
};

TmmManager& Tmm();

// Makes the tile resident (reading it back when needed), newest in the LRU
// order, and locks it in lock slot 0 or 1. Without promote, a tile that is
// already resident keeps its place in that order. 0 or an error.
int16_t TmmLockTile(int16_t tile, int slot, bool promote = true);
std::byte* TmmSlotAddress(int slot);
// Unlocks whatever one or both lock slots hold.
void TmmUnlockSlot(int slot);
void TmmUnlockSlots();
// Copy on write: a new private tile with the old tile's bytes, locked in slot 0 (slot 1 left empty);
// drops one reference of the old tile. Without keepBytes the caller overwrites the whole tile: its
// bytes start undefined and the old tile is neither read back nor copied. The new tile number or
// an error.
int16_t TmmNewTileForWrite(int16_t oldTile, bool keepBytes = true);
void TmmDropTileRef(int16_t tile);
void TmmAddTileRef(int16_t tile);
void TmmMarkDirty(int16_t tile);
inline uint32_t TmmShareCount(int16_t tile) { return Tmm().tiles[uint16_t(tile)].shareCount; }
