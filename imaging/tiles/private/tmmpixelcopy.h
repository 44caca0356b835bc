#pragma once
// Moving pixels between a request buffer and tile rows when their layouts differ.
#include <cstdint>

// count pixels of `bytes` bytes each, dstStep and srcStep bytes apart. Nothing
// else of dst is touched.
void TmmMovePixels(uint8_t* dst, int dstStep, const uint8_t* src, int srcStep, int bytes, int count);

// Pixels that carry their mask byte first (the mask byte, then colourBytes colour
// bytes, 1 to 4) split into a row of colour pixels and a row of mask bytes, and
// joined back.
void TmmSplitMaskedPixels(uint8_t* colour, uint8_t* mask, const uint8_t* pixels, int colourBytes, int count);
void TmmJoinMaskedPixels(uint8_t* pixels, const uint8_t* colour, const uint8_t* mask, int colourBytes, int count);
