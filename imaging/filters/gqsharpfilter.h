#pragma once
// The base of the sharpening pipes: an inner smoothing pipe blurs the band
// (with its own threshold and amount), then every byte is pushed away from
// the blur: clamp(2 * unfiltered - blurred).
#include "gqbandpipe.h"

class GQSmoothFilter;

class GQSharpFilter : public GQBandPipe {
public:
    void SetAmount(int amount);
    void SetThreshold(int threshold);

protected:
    // inner is the derived class's own member, alive as long as this pipe.
    explicit GQSharpFilter(GQSmoothFilter* inner);

    int Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride, int32_t srcStride,
                int bytesPerPixel) override;

private:

    GQSmoothFilter* inner_;
    const uint8_t* clamp_;
};
