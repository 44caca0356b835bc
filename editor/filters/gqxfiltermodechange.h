#pragma once
// Conversions of the whole picture to another colour mode (a floating
// selection is merged first): the gray filter.
#include "gqximagefilter.h"

#include "imaging/image/colourmode.h"

class GQPalette;

class GQXFilterModeChange : public GQXImageFilter {
public:
    GQXFilterModeChange();
    // Threshold dither into Bilevel or a palette of at most 16 colours, else error diffusion.
    virtual int ConvertMode(GQXImage* source, GQXImage* destination, ColourMode mode, const GQPalette* palette);
};

class GQXFilterModeChangeGray : public GQXFilterModeChange {
public:
    // Not on a Gray picture.
    bool IsEnabled(GQXImage* image, bool floating) override;
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
};
