/*
 * Lays the tiles on a grid anchored at 0,0 rather than at the rectangle, so neighbouring
 * rectangles filled separately match up.
 */
#include "tileimage.h"

#include "gqxdisplaycontext.h"

#include "imaging/image/gqximage.h"

void TileImageInRect(GQXDisplayContext& dc, GQXImage* image, const GQRect& rect)
{
    const int w = image->Width(), h = image->Height();
    if (w <= 0 || h <= 0 || rect.IsEmpty())
        return;
    dc.SetViewRect(rect);
    for (int y = rect.top / h * h; y < rect.bottom; y += h)
        for (int x = rect.left / w * w; x < rect.right; x += w) {
            GQRect part{int16_t(x), int16_t(y), int16_t(x + w), int16_t(y + h)};
            if (!part.Intersect(rect))
                continue;
            GQRect src = part;
            // In picture coordinates: with rect.left 70 and w 32, x starts at 64 and the first
            // source at 6.
            src.Offset(-x, -y);
            dc.DrawImage(part, image, src, nullptr);
        }
    dc.Flush();
}
