/*
 * Hands RemapRow one row at a time, counting only pixel bytes so that row padding stays untouched.
 */
#include "gqadjustpipe.h"

int GQAdjustPipe::Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                          int32_t srcStride, int bytesPerPixel)
{
    for (int y = 0; y < rows; ++y)
        RemapRow(dst + y * dstStride, src + y * srcStride, std::size_t(width) * bytesPerPixel);
    return 0;
}
