#include "gqx90limage.h"

#include <new>

GQXOrientedView* GQX90LImage::MakeSame() const { return new (std::nothrow) GQX90LImage; }

GQRect GQX90LImage::SourceRect(const GQRect& r) const
{
    // W is the source's width, which is this view's height.
    const int W = height_;
    return GQRect{int16_t(W - r.bottom), r.left, int16_t(W - r.top), r.right};
}
