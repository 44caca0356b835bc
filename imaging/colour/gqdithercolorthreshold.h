#pragma once
// Nearest palette colour, without dithering, through the inverse map.
#include "gqdither.h"

class GQDitherColorThreshold : public GQDitherColour {
public:
    int Init(int width, const uint8_t* inverseMap, const GQColour* colours) override;
    void DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int y,
                          int rowCount) override;

private:
    const uint8_t* inverseMap_ = nullptr;
};
