#pragma once
// The fixed numbers of the bitmap layout, shared by the reader and the writer.
#include <cstdint>

namespace bmp {

inline constexpr uint16_t kFileMagic = 0x4D42; // "BM"
inline constexpr uint32_t kFileHeaderSize = 14;
inline constexpr uint32_t kInfoHeaderSize = 40;
inline constexpr uint32_t kPaletteEntrySize = 4; // blue, green, red, reserved
// Image coordinates are signed 16-bit.
inline constexpr int32_t kMaxSide = 32767;
inline constexpr int kChunkRows = 32;

// The stored length of a row, padded to 4 bytes; kept in 32 bits, since a
// wide 24-bit row passes 65,532 bytes.
inline uint32_t RowBytes(uint32_t bitsPerPixel, uint32_t width)
{
    return uint32_t(((uint64_t(bitsPerPixel) * width + 7) / 8 + 3) & ~uint64_t(3));
}

} // namespace bmp
