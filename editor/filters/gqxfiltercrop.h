#pragma once
// Crop to the selection's bounds (the undo state keeps the whole picture),
// and the crop that a tool applies with a rectangle of its own.
#include "gqximagefilter.h"

class GQXFilterCrop : public GQXImageFilter {
public:
    GQXFilterCrop();
    // Nothing floating, and the selection bounds smaller than the picture.
    bool IsEnabled(GQXImage* image, bool floating) override;
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
};

class GQXToolFilterCrop : public GQXToolFilter {
public:
    GQXToolFilterCrop();
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
    // The crop rectangle: left, top, right, bottom, 16 bits each.
    uint16_t ParamsSize() override { return 8; }
    int GetParams(void* buffer) override;
    int SetParams(const void* buffer) override;

    const GQRect& CropRect() const { return crop_; }

private:
    GQRect crop_{};
};

// Replaces destination by rect of source; 0x0010 of the second word on success.
int CropInto(GQXImageFilter& filter, GQXImage* source, const GQRect& rect, GQXImage* destination, bool progress);
