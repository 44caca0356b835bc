/*
 * Turns each RGB pixel into one gray byte written three times.
 */
#include "gqxredeye.h"

#include "pixeltables.h"

#include <algorithm>

GQXRedEye::GQXRedEye(int strength) : strength_(int16_t(std::clamp(strength, 0, 100))) {}

int GQXRedEye::ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                          int32_t srcStride)
{
    for (int y = 0; y < rows; ++y) {
        const uint8_t* p = src + y * srcStride;
        uint8_t* d = dst + y * dstStride;
        for (int x = 0; x < width; ++x, p += 3, d += 3) {
            // The index is signed: luma 80 with red 200 looks up entry -40.
            d[0] = d[1] = d[2] = clamp_[2 * GrayOfRGB(p) - p[0]];
        }
    }
    return 0;
}
