/*
 * Builds three lookup tables at compile time, so that pixel loops trade comparisons and bit loops
 * for one array read, and wraps the standard memory calls for byte runs.
 */
#include "pixeltables.h"

#include <array>
#include <cstring>

namespace {
constexpr std::array<uint8_t, 1152> MakeClamp()
{
    std::array<uint8_t, 1152> t{};
    // Entry i stands for the value i - 512.
    for (int i = 0; i < 1152; ++i)
        t[i] = i < 512 ? 0 : i < 768 ? uint8_t(i - 512) : 255;
    return t;
}
constexpr std::array<uint8_t, 1152> clampTable = MakeClamp();

constexpr std::array<uint16_t, 256> MakeWeights()
{
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uint16_t(i + (i >> 7));
    return t;
}
constexpr std::array<uint16_t, 256> blendWeights = MakeWeights();

constexpr std::array<uint8_t, 256> MakeBitCounts()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        for (int b = i; b; b >>= 1)
            t[i] += b & 1;
    return t;
}
constexpr std::array<uint8_t, 256> bitCounts = MakeBitCounts();
} // namespace

// The pointer starts at the entry for 0, which makes negative indices valid: -3 reads entry 509, a
// 0, and 300 reads entry 812, a 255.
const uint8_t* ClampTable() { return clampTable.data() + 512; }

const uint16_t* BlendWeightTable() { return blendWeights.data(); }

int BitCount8(uint8_t byte) { return bitCounts[byte]; }

int ChannelCount(ChannelMask mask) { return bitCounts[mask & 0xFF] + bitCounts[(mask >> 8) & 0xFF]; }

// The standard calls need valid pointers even for zero bytes, so n = 0 returns dst without calling
// them.
void* CopyBytes(void* dst, const void* src, std::size_t n) { return n ? std::memcpy(dst, src, n) : dst; }

void* FillBytes(void* dst, uint8_t value, std::size_t n) { return n ? std::memset(dst, value, n) : dst; }

void* MoveBytes(void* dst, const void* src, std::size_t n) { return n ? std::memmove(dst, src, n) : dst; }
