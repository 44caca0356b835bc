#pragma once
// Gray error diffusion (Floyd-Steinberg shares with a little noise, scanning
// in alternate directions), writing 0 or 255.
#include "gqdither.h"

class GQDitherGrayDiffusion : public GQDither {
public:
    ~GQDitherGrayDiffusion() override;
    int Init(int width, const uint8_t* inverseMap, const GQColour* colours) override;
    void DitherRows(uint8_t* row, int width, int32_t stride, int y, int rowCount) override;
    void End() override;

private:
    uint16_t* errors_ = nullptr; // two rows of width + 2 cells (guards at both ends)
    int width_ = 0;
};
