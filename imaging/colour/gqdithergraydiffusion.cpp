/*
 * Diffuses gray error in 16-bit cells, alternating the scan direction and moving the weights by
 * noise. Each row is loaded into cur together with the error that next gathered, next is cleared,
 * and the pixels become 0 or 255. Direction and noise come from ditherstate, so results depend on
 * earlier dithering unless it is reset.
 */
#include "gqdithergraydiffusion.h"

#include "platform/system/memory.h"

#include <algorithm>

namespace {
constexpr int ThresholdPercent = 50;
constexpr int NoisePercent = 50;
constexpr uint32_t Ceiling = 0xFF00;

// Accumulating cells saturate at 0xFF00; draining ones stop at 0.
inline void AddError(uint16_t& cell, int amount)
{
    if (amount <= 0)
        return;
    uint32_t sum = uint32_t(cell) + uint32_t(amount);
    cell = uint16_t(std::min(sum, Ceiling));
}
inline void RemoveError(uint16_t& cell, int amount)
{
    if (amount <= 0)
        return;
    cell = cell <= amount ? 0 : uint16_t(cell - amount);
}
} // namespace

GQDitherGrayDiffusion::~GQDitherGrayDiffusion() { End(); }

int GQDitherGrayDiffusion::Init(int width, const uint8_t*, const GQColour*)
{
    End();
    // Zeroed cells mean no error; the two extra per row take what is pushed past the ends.
    errors_ = static_cast<uint16_t*>(platform::AllocateZeroed(sizeof(uint16_t) * 2 * (width + 2)));
    width_ = errors_ ? width : 0;
    return errors_ ? 1 : 0;
}

void GQDitherGrayDiffusion::End()
{
    platform::Release(errors_);
    errors_ = nullptr;
    width_ = 0;
}

void GQDitherGrayDiffusion::DitherRows(uint8_t* row, int width, int32_t stride, int, int rowCount)
{
    if (!errors_ || width > width_)
        return;
    uint16_t* cur = errors_ + 1;
    uint16_t* next = errors_ + (width_ + 2) + 1;
    // 127 << 8, or 32512, on the scale where 255 * 257 is 65535.
    const int threshold = ((ThresholdPercent * 255) / 100) << 8;
    // These come to 4096 and 20480, which limit s1 to 1/16 and s2 to 5/16 of the error.
    const int a = (NoisePercent << 16) / 800;
    const int b = (NoisePercent << 16) / 160;
    for (int r = 0; r < rowCount; ++r, row += stride) {
        // A dark pixel under a bright error would wrap 16 bits: saturate.
        for (int x = 0; x < width; ++x)
            cur[x] = uint16_t(std::min<uint32_t>(row[x] * 257u + next[x], 0xFFFF));
        std::fill(next - 1, next + width + 1, 0);
        const bool reverse = ditherstate::FlipDirection();
        const int step = reverse ? -1 : 1;
        for (int i = 0, x = reverse ? width - 1 : 0; i < width; ++i, x += step) {
            const int v = cur[x];
            const bool white = v >= threshold;
            row[x] = white ? 255 : 0;
            // Kept positive in both cases: a white pixel's shortfall is taken from its neighbours,
            // a black pixel's value is given to them.
            const int e = white ? 65535 - v : v;
            int s1 = 0, s2 = 0;
            if (NoisePercent) {
                uint32_t r1 = ditherstate::DrawRandom();
                uint32_t r2 = ditherstate::DrawRandom();
                s1 = int((((r1 * uint32_t(e)) >> 16) * uint32_t(a)) >> 16);
                s2 = int((((r2 * uint32_t(e)) >> 16) * uint32_t(b)) >> 16);
            }
            // Gray 64 is 16448, which is black, so q is 1028 and the shares before noise are 7196,
            // 3084, 5140 and 1028. Noise only shifts weight between neighbours: s2 from below to
            // ahead, s1 from belowAhead to belowBehind.
            const int q = (e + 8) >> 4;
            const int ahead = 7 * q + s2;
            const int belowBehind = 3 * q + s1;
            // For a tiny error q can round to 0 while s2 is 1, hence the floor.
            const int below = std::max(0, 5 * q - s2);
            const int belowAhead = q - s1;
            if (white) {
                RemoveError(cur[x + step], ahead);
                RemoveError(next[x - step], belowBehind);
                RemoveError(next[x], below);
                RemoveError(next[x + step], belowAhead);
            } else {
                AddError(cur[x + step], ahead);
                AddError(next[x - step], belowBehind);
                AddError(next[x], below);
                AddError(next[x + step], belowAhead);
            }
        }
    }
}
