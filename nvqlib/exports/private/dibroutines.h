#pragma once
// Pixel work on 24-bit packed bitmaps: quarter turns and the nearest-neighbour
// reductions that make thumbnails. Blocks come from and go to AllocateDib.
#include "bitmapinfo.h"

namespace nvq {

// A new block turned by degrees (90 or -270 clockwise as displayed, 180 or
// -180, -90 or 270 counter-clockwise); the old block is freed. Null when
// memory runs out (the old block is then kept).
BitmapInfo* RotateDib(BitmapInfo* dib, int degrees);

// A new block reduced so that its longest side is that of thumbnail size
// `index` (a copy when both sides are already shorter); null on failure.
BitmapInfo* MakeThumbnail(int index, const BitmapInfo* source);

// Fills the prepared destination (header and zeroed rows) from source by nearest neighbour.
bool ResampleDib(BitmapInfo* destination, const BitmapInfo* source);

} // namespace nvq
