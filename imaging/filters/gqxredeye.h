#pragma once
// Red-eye removal: each pixel becomes a gray of 2 * luma - red, so strongly
// red pixels go dark and neutral ones keep their value.
#include "gqcolorpipe.h"

class GQXRedEye : public GQColorPipe {
public:
    // strength: clamped to 0..100 and kept; the pixel operation does not use it.
    explicit GQXRedEye(int strength);
    int ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                   int32_t srcStride) override;
    int16_t Strength() const { return strength_; }

private:
    int16_t strength_;
};
