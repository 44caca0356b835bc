#pragma once
// The base of byte-for-byte adjustments: every byte of a row, gray or each
// of R, G and B alike, is mapped on its own by RemapRow.
#include "gqbandpipe.h"

#include <cstddef>

class GQAdjustPipe : public GQBandPipe {
public:
    int16_t GetKernelSize() override { return 1; }
    virtual void RemapRow(uint8_t* dst, const uint8_t* src, std::size_t count) = 0;

protected:
    int Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride, int32_t srcStride,
                int bytesPerPixel) override;
};
