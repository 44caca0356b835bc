#pragma once
// Colour error diffusion (Floyd-Steinberg, left to right) to the nearest
// palette colours through the palette's inverse map.
#include "gqdither.h"

class GQDitherColorDiffusion : public GQDitherColour {
public:
    ~GQDitherColorDiffusion() override;
    int Init(int width, const uint8_t* inverseMap, const GQColour* colours) override;
    void End() override;
    void DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int y,
                          int rowCount) override;

private:
    uint8_t* errors_ = nullptr; // two rows of width + 2 RGB cells, biased by 128
    int width_ = 0;
    const GQColour* colours_ = nullptr;
    const uint8_t* inverseMap_ = nullptr;
};
