#pragma once
// The record of a tiled image, kept in the manager's table block, and the
// lookups from a handle to it. Private to the tile memory manager.
#include <bit>
#include <cstdint>

#include "tmmstate.h"

struct TmmImageRecord {
    uint16_t size;         // bytes of the record: the fields and the tile numbers
    uint8_t format;        // main record: colour bits; plane record: its plane bit
    uint8_t bits;          // 8, or 1 for packed 1-bit pixels
    int16_t rows;
    int16_t columns;       // pixels
    uint16_t tilesAcross;
    int16_t tileHeight;
    int16_t tileWidth;     // pixels per tile row, or bytes per tile row for 1-bit records
    uint16_t extraTiles;   // tiles listed after the pixel tiles
    uint16_t reserved;
    uint16_t parent;       // the handle this image was duplicated from
    uint16_t child;        // this image's latest duplicate
    uint16_t own;
    uint16_t link;

    int16_t* Tiles() { return reinterpret_cast<int16_t*>(this + 1); }
    int TileCount() const { return (size - sizeof(TmmImageRecord)) / 2; }
    // Bytes of one pixel inside a tile: colour channels, or 1 for a plane.
    int PixelBytes() const { return format & 0x0F ? std::popcount(unsigned(format & 0x0F)) : 1; }
};
static_assert(sizeof(TmmImageRecord) == 26);

inline bool TmmHandleInRange(int handle) { return handle >= 0 && handle < kTmmHandleLimit + 8; }

inline uint32_t& TmmHandleEntry(int handle)
{
    return reinterpret_cast<uint32_t*>(Tmm().tableAddress)[handle];
}

// The record a handle names, or null.
inline TmmImageRecord* TmmRecord(int handle)
{
    if (!TmmHandleInRange(handle) || !Tmm().tableAddress)
        return nullptr;
    uint32_t offset = TmmHandleEntry(handle);
    return offset ? reinterpret_cast<TmmImageRecord*>(Tmm().tableAddress + offset) : nullptr;
}

inline int TmmGroupOf(int handle) { return handle & ~7; }
