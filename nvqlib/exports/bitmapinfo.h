#pragma once
// The packed device-independent bitmaps that the library hands out and takes:
// a 40-byte header followed by bottom-up rows of DWORD-aligned length, in one
// moveable block. The structures are laid out exactly as the bytes in such a
// block (little-endian, as on every machine this builds for).
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packed bitmaps are little-endian");

struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    std::uint8_t bmiColors[4]; // one colour entry, zero
};
static_assert(sizeof(BitmapInfo) == 44);

// Bytes of one row of a bitmap: bits x width rounded up to whole DWORDs.
inline std::uint64_t DibStride(std::uint64_t bits, std::uint64_t width) { return (bits * width + 31) / 32 * 4; }
