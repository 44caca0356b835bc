/*
 * Runs one 3 x 3 kernel over a band that has a border of one pixel around the rows asked for.
 */
#include "gqxumblur3x3.h"

GQXUMBlur3x3::GQXUMBlur3x3()
{
    // The weights sum to 1, so flat areas keep their level.
    const double weights[9] = {0.1, 0.1, 0.1, 0.1, 0.2, 0.1, 0.1, 0.1, 0.1};
    filter_.SetWeights(weights);
}

void GQXUMBlur3x3::FilterRGB(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride, int32_t srcStride)
{
    for (int r = 0; r < rows; ++r) {
        // Skips the left border pixel; output row r is centred on band row r + 1.
        const uint8_t* row = band + r * srcStride + 3;
        filter_.ApplyRGB(dst + r * dstStride, row, row + srcStride, row + 2 * srcStride, width);
    }
}

void GQXUMBlur3x3::FilterGray(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride,
                              int32_t srcStride)
{
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = band + r * srcStride + 1;
        filter_.ApplyGray(dst + r * dstStride, row, row + srcStride, row + 2 * srcStride, width);
    }
}
