/*
 * Maps a view rectangle to its source rectangle, then reverses the pixels in the buffer.
 */
#include "gqx180image.h"

#include "pixelrows.h"

#include <new>

GQXOrientedView* GQX180Image::MakeSame() const { return new (std::nothrow) GQX180Image; }

GQRect GQX180Image::SourceRect(const GQRect& r) const
{
    // Left and right swap roles: at width 100, columns 10 to 30 become 70 to 90.
    return GQRect{int16_t(width_ - r.right), int16_t(height_ - r.bottom), int16_t(width_ - r.left),
                  int16_t(height_ - r.top)};
}

void GQX180Image::Reorder(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const
{
    Rotate180Rows(buffer, stride, rect, mask);
}
