#pragma once
// Small packed DIBs for the clipboard tests and their X11 peer.
#include "memory.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zvtest {

// The colour of pixel (x, y) (top-down) in the pictures below.
inline uint32_t DibColour(int x, int y) { return uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 200; }

// A packed DIB of the given depth (8, 24 or 32), bottom-up. Depth 8 gets a
// gray table of `colours` entries (0: 256 implied) and pixel value x % entries.
inline std::string MakeDib(int width, int height, int bits, uint32_t colours = 0)
{
    const uint32_t entries = bits == 8 ? (colours ? colours : 256) : colours;
    const int stride = (width * bits / 8 + 3) & ~3;
    std::string dib(40 + 4 * entries + std::size_t(stride) * height, '\0');
    auto put = [&](std::size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib[at + i] = char(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, uint32_t(width), 4);
    put(8, uint32_t(height), 4);
    put(12, 1, 2);
    put(14, uint32_t(bits), 2);
    put(24, 2952, 4);
    put(28, 2952, 4);
    put(32, colours, 4);
    for (uint32_t i = 0; i < entries; ++i)
        put(40 + 4 * i, i * 0x010101u, 4);
    const std::size_t rows = 40 + 4 * entries;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = rows + std::size_t(stride) * (height - 1 - y);
            if (bits == 8)
                put(at + x, uint32_t(x) % entries, 1);
            else
                put(at + std::size_t(x) * (bits / 8), DibColour(x, y), bits / 8);
        }
    return dib;
}

inline platform::BlockHandle BlockOf(const std::string& bytes)
{
    platform::BlockHandle block = platform::BlockAlloc(bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(platform::BlockLock(block)));
    platform::BlockUnlock(block);
    return block;
}

inline std::string BytesOf(platform::BlockHandle block)
{
    const auto* p = static_cast<const char*>(platform::BlockLock(block));
    std::string bytes(p ? p : "", p ? platform::BlockSize(block) : 0);
    platform::BlockUnlock(block);
    return bytes;
}

// The BMP file of a DIB whose rows follow a table of `entries` colours.
inline std::string BmpFileOf(const std::string& dib, uint32_t entries)
{
    std::string file = "BM";
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file += char(v >> (8 * i));
    };
    put(uint32_t(14 + dib.size()), 4);
    put(0, 4);
    put(14 + 40 + 4 * entries, 4);
    return file + dib;
}

} // namespace zvtest
