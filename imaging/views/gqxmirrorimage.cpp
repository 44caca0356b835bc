/*
 * Supplies the mirror's column mapping and in-row reordering to the oriented base view.
 */
#include "gqxmirrorimage.h"

#include "pixelrows.h"

#include <new>

GQXOrientedView* GQXMirrorImage::MakeSame() const { return new (std::nothrow) GQXMirrorImage; }

GQRect GQXMirrorImage::SourceRect(const GQRect& r) const
{
    // With a width of 100, columns 10 to 30 become 70 to 90.
    return GQRect{int16_t(width_ - r.right), r.top, int16_t(width_ - r.left), r.bottom};
}

void GQXMirrorImage::Reorder(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const
{
    MirrorRows(buffer, stride, rect, mask);
}
