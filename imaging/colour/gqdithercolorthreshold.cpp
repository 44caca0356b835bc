/*
 * Maps each pixel on its own through the inverse map kept by Init; without a map the rows stay
 * unchanged. Index x lands at or before the pixel being read, so working in place loses no input.
 */
#include "gqdithercolorthreshold.h"

int GQDitherColorThreshold::Init(int, const uint8_t* inverseMap, const GQColour*)
{
    inverseMap_ = inverseMap;
    return 1;
}

void GQDitherColorThreshold::DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int,
                                              int rowCount)
{
    if (!inverseMap_)
        return;
    uint8_t* in = rows;
    uint8_t* out = rows;
    for (int r = 0; r < rowCount; ++r, in += stride, out += outRowBytes)
        for (int x = 0; x < width; ++x)
            out[x] = inverseMap_[InverseMapCell(in[3 * x], in[3 * x + 1], in[3 * x + 2])];
}
