#pragma once
// The 3x3 filter of the codec's sharpening passes over 3-byte pixels: each
// output byte is (the 8 neighbours + weight x centre + divisor / 2) / divisor,
// clamped to 0..255, with weight = amount - 28 and divisor = amount - 20.
// Amounts below 20 sharpen, above 28 smooth, 28 averages the neighbours.
// Rows carry one margin pixel on each side (row[-3..-1] and row[3w..3w+2]).
#include <cstddef>
#include <cstdint>

namespace nvq {

struct SharpenKernel {
    int weight = 0;
    int divisor = 0;
};

// The kernel for an amount, or false when the amount asks for no filtering
// (0, and 20, whose divisor would be 0).
bool SharpenKernelFor(int amount, SharpenKernel& kernel);

void SharpenRows3x3(const std::uint8_t* prev, const std::uint8_t* cur, const std::uint8_t* next, std::uint8_t* out,
                    int width, const SharpenKernel& kernel);

// Copies the first and last pixel of a row into its margins.
void PadMargins(std::uint8_t* row, int width);

// Bytes of a work row with its two margin pixels.
inline std::size_t WorkRowBytes(int width) { return (std::size_t(width) + 2) * 3; }

} // namespace nvq
