#pragma once
// Gray ordered dithering against a 4x4 threshold matrix: Bayer, or a flat
// 128 (a plain threshold: 128 and above become white).
#include "gqdither.h"

class GQDitherGrayPattern : public GQDither {
public:
    explicit GQDitherGrayPattern(int pattern) : pattern_(int16_t(pattern)) {}
    int Init(int width, const uint8_t* inverseMap, const GQColour* colours) override;
    void DitherRows(uint8_t* row, int width, int32_t stride, int y, int rowCount) override;

    static constexpr int BayerPattern = 3;
    static constexpr int ThresholdPattern = 4;

private:
    int16_t pattern_;
};

class GQDitherGrayPatternBayer : public GQDitherGrayPattern {
public:
    GQDitherGrayPatternBayer() : GQDitherGrayPattern(BayerPattern) {}
};

class GQDitherGrayPatternThreshold : public GQDitherGrayPattern {
public:
    GQDitherGrayPatternThreshold() : GQDitherGrayPattern(ThresholdPattern) {}
};
