#pragma once
// Moving pixels between a request buffer and a tile when their layouts differ:
// count pixels of `bytes` bytes each, dstStep and srcStep bytes apart.
#include <cstdint>

// Bytes of dst between its pixels (the mask bytes of a buffer that carries
// them) may be overwritten: callers move the colour bytes first and the mask
// bytes after. Nothing before the first or after the last pixel is touched.
void TmmMovePixels(uint8_t* dst, int dstStep, const uint8_t* src, int srcStep, int bytes, int count);
