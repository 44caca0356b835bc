/*
 * Turns gray rows into 0 or 255 in place, byte by byte against a 4x4 threshold tile phased by y,
 * so bands dithered separately join without a seam when each passes its image row.
 */
#include "gqdithergraypattern.h"

namespace {
constexpr uint8_t bayer[4][4] = {
    {15, 136, 45, 166}, {196, 75, 226, 105}, {60, 181, 30, 151}, {240, 120, 211, 90}};
constexpr uint8_t flat[4][4] = {
    {128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}};
} // namespace

int GQDitherGrayPattern::Init(int, const uint8_t*, const GQColour*) { return 1; }

void GQDitherGrayPattern::DitherRows(uint8_t* row, int width, int32_t stride, int y, int rowCount)
{
    const auto& matrix = pattern_ == BayerPattern ? bayer : flat;
    for (int r = 0; r < rowCount; ++r, row += stride, ++y) {
        const uint8_t* m = matrix[y & 3];
        for (int x = 0; x < width; ++x)
            row[x] = row[x] >= m[x & 3] ? 255 : 0;
    }
}
