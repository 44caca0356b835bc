/*
 * Draws drag feedback into a view's window surface and then tells the view which area changed.
 * Rectangles, ellipses and lines become painter paths that DrawShape inverts, blackens or hatches.
 * DrawFeedbackFrame works out its one-pixel border pixel by pixel from a raster mode and a brush,
 * but hands the inverted solid case to the rectangle. Without a window or a surface nothing is
 * drawn.
 */
#include "feedbackdrawing.h"

#include "gqxview.h"
#include "stripepattern.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {
constexpr QRgb White = 0xFFFFFF;

// Hatch lines of the brush kinds 2..7 within an 8 x 8 cell.
bool HatchBit(int kind, int x, int y)
{
    const bool horizontal = (y & 7) == 0, vertical = (x & 7) == 0;
    // Within a cell, forward runs from (0, 0) to (7, 7) and backward from (7, 0) to (0, 7).
    const bool forward = ((x - y) & 7) == 0, backward = ((x + y) & 7) == 7;
    switch (kind) {
    case 2: return backward;
    case 3: return horizontal || vertical;
    case 4: return forward || backward;
    case 5: return forward;
    case 6: return horizontal;
    default: return vertical;
    }
}

enum class Drawing { Invert, Copy, Black };

Drawing DrawingOf(unsigned flags)
{
    // Invert outranks both fill flags.
    if (flags & kFeedbackInvert)
        return Drawing::Invert;
    return flags & kFeedbackHatchFill ? Drawing::Copy : Drawing::Black;
}

// Paints a shape: the area inside (when filled) and the outline ring of the
// pen's width, each pixel touched once, so that inverting twice restores.
void DrawShape(GQXView* window, const QPainterPath& inside, const QPainterPath& ring, unsigned flags, int penWidth)
{
    QImage* surface = window ? window->WindowSurface() : nullptr;
    if (!surface)
        return;
    const bool filled = flags & (kFeedbackSolidFill | kFeedbackHatchFill);
    const bool outlined = penWidth >= 1;
    if (!filled && !outlined)
        return;
    QPainter painter(surface);
    const Drawing drawing = DrawingOf(flags);
    // The ring overlaps the inside, so the two are merged into one path; inverting them one after
    // the other would restore the overlap.
    QPainterPath covered = filled ? inside.united(ring) : ring;
    if (drawing == Drawing::Invert) {
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillPath(covered, Qt::black);
    } else if (drawing == Drawing::Black || (flags & kFeedbackSolidFill)) {
        // Solid outranks hatch: with both flags DrawingOf answers Copy, yet the shape ends up all
        // black.
        painter.fillPath(covered, Qt::black);
    } else {
        if (filled) {
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(Qt::white);
            painter.fillPath(inside, QBrush(Qt::black, Qt::FDiagPattern));
        }
        // Drawn after the hatch, which also covers the ring's area and would otherwise run over
        // the outline.
        if (outlined)
            painter.fillPath(ring, Qt::black);
    }
    painter.end();
    // Rounded outward and widened by a pixel: bounds from 10.5 to 20.5 are reported as 9 to 22.
    window->SurfaceChanged(covered.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRectF Box(const GQRect& r) { return QRectF(r.left, r.top, r.Width(), r.Height()); }

// The ring of width penWidth just inside the shape's edge (empty without a pen).
QPainterPath Ring(const QPainterPath& outer, const QPainterPath& inner, int penWidth)
{
    return penWidth >= 1 ? outer.subtracted(inner) : QPainterPath();
}
} // namespace

void DrawFeedbackRectangle(GQXView* window, const GQRect& rect, unsigned flags, int penWidth)
{
    QPainterPath outer, inner;
    outer.addRect(Box(rect));
    // The outline grows inward and never past rect: edges 10 and 50 with a pen of 2 give an inner
    // box from 12 to 48.
    inner.addRect(Box(rect).adjusted(penWidth, penWidth, -penWidth, -penWidth));
    DrawShape(window, outer, Ring(outer, inner, penWidth), flags, penWidth);
}

void DrawFeedbackEllipse(GQXView* window, const GQRect& rect, unsigned flags, int penWidth)
{
    QPainterPath outer, inner;
    outer.addEllipse(Box(rect));
    inner.addEllipse(Box(rect).adjusted(penWidth, penWidth, -penWidth, -penWidth));
    DrawShape(window, outer, Ring(outer, inner, penWidth), flags, penWidth);
}

void DrawFeedbackLine(GQXView* window, GQPoint start, GQPoint end, unsigned flags, int penWidth)
{
    if (penWidth < 1)
        return;
    // Half a pixel moves the path to pixel centres. With the square caps, a pen of 1 from (3, 5)
    // to (8, 5) covers exactly pixels 3 to 8 of row 5.
    QPainterPath line(QPointF(start.x + 0.5, start.y + 0.5));
    line.lineTo(end.x + 0.5, end.y + 0.5);
    QPainterPathStroker stroker;
    stroker.setWidth(penWidth);
    stroker.setCapStyle(Qt::SquareCap);
    // The fill flags are dropped because a line has no inside; it is either inverted or black.
    DrawShape(window, QPainterPath(), stroker.createStroke(line).simplified(), flags & kFeedbackInvert, penWidth);
}

void DrawFeedbackFrame(GQXView* window, const GQRect& rect, int rasterMode, int brushKind, const uint8_t* colour)
{
    if (rasterMode == 3 && brushKind == 1) {
        DrawFeedbackRectangle(window, rect, kFeedbackInvert, 1);
        return;
    }
    if (brushKind == 0)
        return;
    uint16_t pattern[8] = {};
    // Made before the surface and rectangle are checked, so the stripes advance even when nothing
    // can be drawn.
    if (brushKind == 8)
        MakeStripePattern(pattern, true);
    QImage* surface = window ? window->WindowSurface() : nullptr;
    if (!surface || rect.IsEmpty())
        return;
    const QRgb c = colour ? qRgb(colour[0], colour[1], colour[2]) & White : 0;
    auto brush = [&](int x, int y) -> QRgb {
        if (brushKind == 1)
            return c;
        // Stripes are black and white whatever colour says; hatches below use the colour for their
        // lines and white for the gaps.
        if (brushKind == 8)
            return PatternBit(pattern, x, y) ? White : 0;
        return HatchBit(brushKind, x, y) ? c : White;
    };
    auto paint = [&](int x, int y) {
        if (!surface->rect().contains(x, y))
            return;
        // Pixels are accessed as whole QRgb values, so the surface must have a 32-bit format.
        auto* line = reinterpret_cast<QRgb*>(surface->scanLine(y));
        const QRgb d = line[x] & White;
        QRgb out;
        switch (rasterMode) {
        case 0: out = d; break;
        case 1: out = brush(x, y); break;
        case 2: out = ~brush(x, y); break;
        default: out = ~d; break;
        }
        line[x] = 0xFF000000 | (out & White);
    };
    for (int x = rect.left; x < rect.right; ++x) {
        paint(x, rect.top);
        // A frame one row high has the same top and bottom row; painting it twice would undo an
        // inversion. The columns below are guarded alike, and skip the corners already painted
        // here.
        if (rect.bottom - 1 > rect.top)
            paint(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        paint(rect.left, y);
        if (rect.right - 1 > rect.left)
            paint(rect.right - 1, y);
    }
    window->SurfaceChanged(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}
