#pragma once
// What a document file needs to draw its preview: a line in the current pen
// and a picture scaled into a rectangle. The open dialog implements it over
// its window, so this library stays free of any toolkit.
#include "framework/text/gqrect.h"

class GQXImage;

class PreviewSurface {
public:
    virtual ~PreviewSurface() = default;
    virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;
    // Draws the source rectangle of image (with its palette) into target;
    // false when the screen picture cannot be made (nothing is drawn then).
    virtual bool DrawImage(const GQRect& target, GQXImage& image, const GQRect& source) = 0;
};
