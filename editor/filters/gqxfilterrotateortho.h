#pragma once
// Quarter turns of the picture, or of a selection lifted into a floating piece.
#include "gqximagefilter.h"

class GQXFilterRotateOrtho : public GQXImageFilter {
public:
    // left: counterclockwise.
    explicit GQXFilterRotateOrtho(bool left);
    bool IsEnabled(GQXImage* image, bool floating) override { return image != nullptr; }
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;

private:
    bool left_;
};

class GQXFilterRotate90Left : public GQXFilterRotateOrtho {
public:
    GQXFilterRotate90Left() : GQXFilterRotateOrtho(true) {}
};

class GQXFilterRotate90Right : public GQXFilterRotateOrtho {
public:
    GQXFilterRotate90Right() : GQXFilterRotateOrtho(false) {}
};
