#pragma once
// Lookup tables and byte helpers shared by the pixel stores, converters,
// row routines and pipes.
#include "channelmask.h"

#include <cstddef>
#include <cstdint>

// Saturation: ClampTable()[v] is v clamped to 0..255, for v in -512..639.
const uint8_t* ClampTable();
inline uint8_t Clamp255(int v) { return ClampTable()[v]; }

// Gray value of an RGB pixel: (77 R + 150 G + 29 B) >> 8.
inline uint8_t GrayOfRGB(const uint8_t* rgb) { return uint8_t((77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) >> 8); }

// Mask-byte blend weights w(m) = m + (m >> 7): 0 weighs 0, 255 weighs 256.
const uint16_t* BlendWeightTable();

int BitCount8(uint8_t byte);
// Bytes per pixel of a request: set bits of the mask's low 16 bits
// (0x87: three colours and the mask byte).
int ChannelCount(ChannelMask mask);

// Non-overlapping copy, fill, and overlap-safe move; each returns dst.
void* CopyBytes(void* dst, const void* src, std::size_t n);
void* FillBytes(void* dst, uint8_t value, std::size_t n);
void* MoveBytes(void* dst, const void* src, std::size_t n);
