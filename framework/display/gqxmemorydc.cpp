/*
 * Composes pictures in memory tiles that can be read back. Begin readies the tiles, and when it
 * reuses a set of the same size it whitens just the areas WriteRaw noted as written. In mask mode
 * the drawing context copies a picture's mask plane, then its colours while the selection is
 * active, and finally sets the mask back to 255; otherwise it draws like any display context.
 */
#include "gqxmemorydc.h"

#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/imagecopy.h"

#include <algorithm>

int GQXMemoryDCImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (!active_)
        return SetLastError(ImageNoMemory);
    return tiles_.ReadRect(buffer, stride, rect, mask, flags);
}

namespace {
void Widen(GQRect& written, const GQRect& rect)
{
    if (rect.IsEmpty())
        return;
    // An untouched area is all zeros; merging with it would stretch a write at 50 to 60 into 0 to
    // 60.
    if (written.IsEmpty()) {
        written = rect;
        return;
    }
    written = GQRect{std::min(written.left, rect.left), std::min(written.top, rect.top),
                     std::max(written.right, rect.right), std::max(written.bottom, rect.bottom)};
}
} // namespace

int GQXMemoryDCImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (!active_)
        return SetLastError(ImageNoMemory);
    // Noted before the write: a failed write may still have changed some tiles.
    if (mask & ChannelsColour)
        Widen(colourWritten_, *rect);
    if (mask & ChannelMaskPlane)
        Widen(maskWritten_, *rect);
    return tiles_.WriteRect(buffer, stride, rect, mask, flags, 0);
}

int GQXMemoryDCImage::Begin(QPainter*, const GQRect& rect)
{
    Shape(rect, ModeRGB, ChannelsRGB | ChannelMaskPlane);
    // Shape must come first, since it sets the width_ and height_ compared here.
    const bool reuse = tiles_.GetTmmHandle() != 0 && tiles_.Width() == width_ && tiles_.Height() == height_;
    int result = reuse ? Clear() : tiles_.Create(ModeRGB, width_, height_, nullptr);
    // Reset only now, because Clear reads both areas to know what to refill.
    colourWritten_ = maskWritten_ = GQRect{};
    // Tiles left partly cleared must not be picked up by the next Begin.
    if (result != 0)
        tiles_.Release();
    active_ = result == 0;
    return result;
}

int GQXMemoryDCImage::Clear()
{
    GQRect colour, mask, all = tiles_.Bounds();
    int result = 0;
    // Writes are noted unclipped, so the area is cut to the tiles before filling. It is a bounding
    // box and may take in pixels that are still white, which the fill leaves unchanged.
    if (colour.SetIntersection(colourWritten_, all))
        result = tiles_.FillRectValue(255, &colour, ChannelsRGB, 0);
    if (result == 0 && mask.SetIntersection(maskWritten_, all))
        result = tiles_.FillRectValue(255, &mask, ChannelMaskPlane, 0);
    tiles_.SetSelectionActive(false);
    tiles_.SetSelectionBounds(&all);
    tiles_.SetSelectionBoundsSet(false);
    tiles_.SetSelectionTag(0);
    return result;
}

void GQXMemoryDCImage::Discard()
{
    active_ = false;
    tiles_.Release();
}

int GQXMemoryDC::DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress)
{
    if (!maskMode_)
        return GQXDisplayContext::DrawImage(dstRect, image, srcRect, progress);
    GQRect dst, src;
    if (!ClipToView(dstRect, srcRect, &dst, &src))
        return 0;
    // Bilevel masks travel packed; seen as Gray they are bytes like the rest.
    GQXModeChangedImage gray;
    // May point at gray, which is therefore declared outside the branch to outlive the copies
    // below.
    GQXImage* source = image;
    if (image->Mode() == ModeBilevel) {
        int result = gray.Attach(image, ModeGray, nullptr, DitherThreshold);
        if (result != 0)
            return result;
        source = &gray;
    }
    image_.SetSelectionActive(true);
    // The mask goes in ahead of the colours, with the same dst and src so that the two line up.
    int result = CopyImageRect(&image_, &dst, source, &src, ChannelMaskPlane, 0, progress, smooth_);
    if (result == 0)
        result = CopyImageRect(&image_, &dst, source, &src, image->ChannelFlags() & ChannelsColour, 1, progress,
                               smooth_);
    // Puts the mask under this picture back to 255, the value Clear uses, before another picture
    // is laid over it.
    if (result == 0)
        result = image_.FillRectValue(255, &dst, ChannelMaskPlane, 0);
    image_.SetSelectionActive(false);
    return result;
}
