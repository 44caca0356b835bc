/*
 * Passes lines straight to the painter and images through a temporary GQDCImage, turning its zero
 * result into true.
 */
#include "painterpreviewsurface.h"

#include "framework/display/gqdcimage.h"

#include <QPainter>

void PainterPreviewSurface::DrawLine(int x0, int y0, int x1, int y1) { painter_.drawLine(x0, y0, x1, y1); }

bool PainterPreviewSurface::DrawImage(const GQRect& target, GQXImage& image, const GQRect& source)
{
    GQDCImage device;
    return device.DrawTo(&painter_, target, &image, source, nullptr) == 0;
}
