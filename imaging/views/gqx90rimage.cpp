#include "gqx90rimage.h"

#include <new>

GQXOrientedView* GQX90RImage::MakeSame() const { return new (std::nothrow) GQX90RImage; }

GQRect GQX90RImage::SourceRect(const GQRect& r) const
{
    // H is the source's height, which is this view's width.
    const int H = width_;
    return GQRect{r.top, int16_t(H - r.right), r.bottom, int16_t(H - r.left)};
}
