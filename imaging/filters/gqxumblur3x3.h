#pragma once
// The blur of the unsharp mask: a 3 x 3 kernel (0.1 on the eight neighbours,
// 0.2 at the centre to start) with the smoothing base's threshold and amount.
#include "gqfilter3x3.h"
#include "gqsmoothfilter.h"

class GQXUMBlur3x3 : public GQSmoothFilter {
public:
    GQXUMBlur3x3();
    int16_t GetKernelSize() override { return 3; }
    void FilterRGB(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride, int32_t srcStride) override;
    void FilterGray(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride, int32_t srcStride) override;
    GQFilter3x3& Filter() { return filter_; }

private:
    GQFilter3x3 filter_;
};
