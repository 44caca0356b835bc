/*
 * Draws 1-bit blocks into a view's surface pixel by pixel. Begin fixes the surface, raster
 * operation, pattern and clip, each Blit applies them to one block and reports the changed area to
 * the view, and End forgets them.
 */
#include "patternblitter.h"

#include "gqxview.h"
#include "stripepattern.h"

namespace {
constexpr QRgb White = 0xFFFFFF;
}

int GQPatternBlitter::Begin(GQXView* window, const GQPatternBlock& block, int mode, int patternFlag)
{
    // Resetting first means that a Begin that stops early leaves surface null, and Blit then draws
    // nothing.
    Init();
    QImage* target = window ? window->WindowSurface() : nullptr;
    if (!target)
        return 0;
    if (block.bitsPerPixel != 1)
        return 3;
    view = window;
    surface = target;
    switch (mode) {
    case 2: rop = PatternChoosesSource; break;
    case 3: rop = SourceInvert; break;
    case 4: rop = DestinationInvert; break;
    default: rop = SourceCopy; break;
    }
    if (patternFlag == 2) {
        MakeStripePattern(pattern, true);
        usePattern = true;
    }
    const GQRect& visible = window->VisibleRect();
    clip = QRect(0, 0, visible.Width(), visible.Height()) & target->rect();
    return 0;
}

void GQPatternBlitter::Blit(const GQPatternBlock& block, int x, int y)
{
    if (!surface || !block.bits)
        return;
    const QRect area = QRect(x, y, block.width, block.height) & clip;
    for (int py = area.top(); py <= area.bottom(); ++py) {
        const uint8_t* row = block.bits + (py - y) * block.bytesPerRow;
        auto* line = reinterpret_cast<QRgb*>(surface->scanLine(py));
        for (int px = area.left(); px <= area.right(); ++px) {
            const int bx = px - x;
            // The top bit is the leftmost pixel: bx = 10 reads byte 1, shifted right by 5.
            const QRgb s = (row[bx >> 3] >> (7 - (bx & 7))) & 1 ? White : 0;
            const QRgb d = line[px] & White;
            QRgb out;
            switch (rop) {
            // Blitting the same block at the same place twice restores the surface's colours,
            // since s ^ s is 0.
            case SourceInvert: out = s ^ d; break;
            case DestinationInvert: out = ~d; break;
            case PatternChoosesSource: {
                // Without the stripe pattern the window's brush is plain white.
                const QRgb p = !usePattern || PatternBit(pattern, px, py) ? White : 0;
                // Where the block's bit is set the pattern shows, elsewhere the surface.
                out = d ^ (s & (p ^ d));
                break;
            }
            default: out = s; break;
            }
            // The operations work on colour alone, and ~d sets the high byte, so alpha is made
            // opaque here.
            line[px] = 0xFF000000 | (out & White);
        }
    }
    if (!area.isEmpty())
        view->SurfaceChanged(area);
}

void GQPatternBlitter::End(GQXView*) { Init(); }
