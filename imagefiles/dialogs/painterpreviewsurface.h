#pragma once
// A PreviewSurface on a QPainter: document files draw their previews (the
// placeholder's diagonals, a thumbnail scaled into a box) through it.
#include "imagefiles/previewsurface.h"

class QPainter;

class PainterPreviewSurface : public PreviewSurface {
public:
    explicit PainterPreviewSurface(QPainter& painter) : painter_(painter) {}
    void DrawLine(int x0, int y0, int x1, int y1) override;
    bool DrawImage(const GQRect& target, GQXImage& image, const GQRect& source) override;

private:
    QPainter& painter_;
};
