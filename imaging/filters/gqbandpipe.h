#pragma once
// A pipe whose gray and RGB forms are one routine over one or three bytes
// per pixel.
#include "gqimagepipe.h"

class GQBandPipe : public GQImagePipe {
public:
    int ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                   int32_t srcStride) override
    {
        return Process(dst, src, width, rows, dstStride, srcStride, 3);
    }
    int ProcessGray(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                    int32_t srcStride) override
    {
        return Process(dst, src, width, rows, dstStride, srcStride, 1);
    }

protected:
    virtual int Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                        int32_t srcStride, int bytesPerPixel) = 0;
};
