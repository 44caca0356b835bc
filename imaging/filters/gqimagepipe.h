#pragma once
// A filter that turns a band of source rows into a band of destination rows,
// on raw bytes: 8-bit gray (one byte a pixel) or RGB (three). A pipe of odd
// kernel size k has a margin h = k / 2: for an output of width x rows pixels
// the source band holds rows + 2h rows of width + 2h pixels, and output
// pixel (x, y) is centred on source pixel (x + h, y + h). Strides are in
// bytes and independent. Pipes write nothing outside the output rectangle
// and never allocate per pixel. Results: 0, or 3 when memory runs out.
#include <cstdint>

class GQImagePipe {
public:
    GQImagePipe() = default;
    GQImagePipe(const GQImagePipe&) = delete;
    GQImagePipe& operator=(const GQImagePipe&) = delete;
    virtual ~GQImagePipe() = default;

    // Odd; 1 for per-pixel pipes.
    virtual int16_t GetKernelSize() = 0;
    virtual int ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                           int32_t srcStride) = 0;
    virtual int ProcessGray(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                            int32_t srcStride) = 0;
};
