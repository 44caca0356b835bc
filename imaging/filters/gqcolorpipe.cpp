/*
 * Fetches the clamp table for derived effects and copies gray rows singly, since the two strides
 * may differ.
 */
#include "gqcolorpipe.h"

#include "pixeltables.h"

#include <cstring>

GQColorPipe::GQColorPipe() : clamp_(ClampTable()) {}

int GQColorPipe::ProcessGray(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                             int32_t srcStride)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(width));
    return 0;
}
