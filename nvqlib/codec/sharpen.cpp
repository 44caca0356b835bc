/*
 * Filters rows of 3-byte pixels with a 3x3 kernel derived from an amount. The previous, current
 * and next rows all need their margins filled before SharpenRows3x3 runs, since it reads one pixel
 * beyond both ends.
 */
#include "sharpen.h"

#include <cstring>

namespace nvq {

bool SharpenKernelFor(int amount, SharpenKernel& kernel)
{
    if (amount == 0 || amount == 20)
        return false;
    kernel.weight = amount - 28;
    kernel.divisor = amount - 20;
    return true;
}

void SharpenRows3x3(const std::uint8_t* prev, const std::uint8_t* cur, const std::uint8_t* next, std::uint8_t* out,
                    int width, const SharpenKernel& kernel)
{
    // Wide arithmetic: amounts are any int, so weight x centre may not fit 32 bits.
    const std::int64_t weight = kernel.weight;
    const std::int64_t divisor = kernel.divisor;
    const std::int64_t half = divisor >> 1;
    for (int i = 0; i < width * 3; ++i) {
        // Offsets of 3 reach the same colour in the neighbouring pixel. With amount 10 (weight
        // -18, divisor -10) a flat 100 gives 800 - 1800 - 5 = -1005, and dividing by -10 gives 100
        // again.
        std::int64_t s = prev[i - 3] + prev[i] + prev[i + 3] + cur[i - 3] + cur[i + 3] + next[i - 3] + next[i] +
                         next[i + 3] + weight * cur[i] + half;
        std::int64_t v = s / divisor;
        out[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
    }
}

void PadMargins(std::uint8_t* row, int width)
{
    std::memcpy(row - 3, row, 3);
    // Width must be at least 1, or the source would lie before the row.
    std::memcpy(row + std::size_t(width) * 3, row + std::size_t(width - 1) * 3, 3);
}

} // namespace nvq
