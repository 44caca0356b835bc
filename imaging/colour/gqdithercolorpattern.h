#pragma once
// Colour ordered dithering onto the 6x6x6 cube of the standard palette. The
// indices are written blind (no palette is consulted): they are those of the
// standard palette (standardpalette.h).
#include "gqdither.h"

class GQDitherColorPattern : public GQDitherColour {
public:
    int Init(int width, const uint8_t* inverseMap, const GQColour* colours) override;
    void DitherColourRows(uint8_t* rows, int width, int32_t outRowBytes, int32_t stride, int y,
                          int rowCount) override;

protected:
    static constexpr uint32_t ApplyMatrix = 0x0001;
    static constexpr uint32_t SixLevels = 0x1000;

    uint8_t levels_[256] = {}; // high nibble: level, low nibble: remainder in sixteenths
    uint32_t flags_ = 0;
};

class GQDitherColorPattern6 : public GQDitherColorPattern {
public:
    GQDitherColorPattern6();
};
