#pragma once
// Result codes of the tile memory manager: signed 16-bit, 0 or a handle on
// success, one of these on failure. The image classes turn every one of them
// into their own "tile memory" error.
#include <cstdint>

enum TmmError : int16_t {
    kTmmNoTileMemory = -2,      // no memory for a tile and nothing can be evicted
    kTmmCannotProceed = -3,     // start: no table block; duplicate: no channels or a failed delete
    kTmmNoRoom = -4,            // start: tables do not fit; create: no room for records; tile table full
    kTmmNoFreeGroup = -5,       // create: every group of eight handles is taken
    kTmmBadHandle = -6,         // no record, beyond the limit, or a request format the image lacks
    kTmmOutside = -8,           // the rows or rectangle leave the image
    kTmmBadFormat = -12,        // create: bits not 8 or 1, or an unusable format byte
    kTmmNoAddress = -18,        // a locked tile has no address
    kTmmChannelMismatch = -19,  // image: a multi-channel request that does not match the image
    kTmmWriteFailed = -24577,   // a tile cannot be written to a spill file
    kTmmReadFailed = -24578,    // a tile cannot be read back in full
    kTmmExtendFailed = -24591,  // start: a spill file cannot be pre-extended
    kTmmCreateFailed = -24592,  // start: a spill file cannot be created
    kTmmSeekFailed = -28672,    // a tile's spill slot cannot be reached
};
