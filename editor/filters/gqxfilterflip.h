#pragma once
// Mirrors the selection bounds of the picture left to right, or (the
// vertical flip) top to bottom. A floating piece takes its mask along; in
// the picture the selection stays where it is.
#include "gqximagefilter.h"

class GQXFilterFlipHorizontal : public GQXImageFilter {
public:
    GQXFilterFlipHorizontal();
    bool IsEnabled(GQXImage* image, bool floating) override { return image != nullptr; }
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;

protected:
    virtual bool Vertical() const { return false; }
};

class GQXFilterFlipVertical : public GQXFilterFlipHorizontal {
protected:
    bool Vertical() const override { return true; }
};
