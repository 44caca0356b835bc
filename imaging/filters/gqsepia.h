#pragma once
// Sepia: every pixel takes one hue at one saturation and keeps its
// brightness (luma becomes the HSV value).
#include "gqcolorpipe.h"

class GQSepia : public GQColorPipe {
public:
    // Hue 20 degrees, saturation 15 percent.
    GQSepia();
    // Hue in degrees (any sign), saturation in percent.
    void SetParameters(int hueDegrees, int saturationPercent);
    int ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                   int32_t srcStride) override;
    uint8_t Hue() const { return hue_; }
    uint8_t Saturation() const { return saturation_; }

private:
    uint8_t hue_ = 0;        // 0..251, 42 a sixth of the circle
    uint8_t saturation_ = 0; // 0..255
};
