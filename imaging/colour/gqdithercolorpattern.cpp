/*
 * Adds a 4x4 threshold matrix to precomputed levels, so a pixel depends only on its value and
 * position and no state passes between rows.
 */
#include "gqdithercolorpattern.h"

#include "standardpalette.h"

namespace {
constexpr uint8_t matrix[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
}

GQDitherColorPattern6::GQDitherColorPattern6()
{
    for (int i = 0; i < 256; ++i)
        levels_[i] = uint8_t(256 * i / 809);
    flags_ = ApplyMatrix | SixLevels;
}

int GQDitherColorPattern::Init(int, const uint8_t*, const GQColour*) { return 1; }

void GQDitherColorPattern::DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int y,
                                            int rowCount)
{
    const int base = (flags_ & SixLevels) ? 6 : 5;
    const bool apply = (flags_ & ApplyMatrix) != 0;
    uint8_t* in = rows;
    uint8_t* out = rows;
    for (int r = 0; r < rowCount; ++r, in += stride, out += outRowBytes, ++y) {
        // The image row picks the matrix row, so y must be right for bands to join.
        const uint8_t* m = matrix[y & 3];
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = in + 3 * x;
            int level[3];
            for (int k = 0; k < 3; ++k) {
                const int t = levels_[p[k]];
                level[k] = (t >> 4) + (apply && (t & 15) >= m[x & 3] ? 1 : 0);
            }
            // Same order as the standard palette's cube.
            out[x] = uint8_t(base == 6 ? StandardCubeIndex(level[0], level[1], level[2])
                                       : (level[0] * base + level[1]) * base + level[2]);
        }
    }
}
