/*
 * Draws pictures by copying them into the DC image of a painter's surface, and does the rectangle
 * arithmetic for it. Attach measures the device, SetViewRect records a device rectangle and opens
 * the DC image on it, DrawImage clips to that rectangle and copies, and Flush closes the DC image.
 * The view rectangle must be set before DrawImage, which both clips and shifts its destination by
 * it.
 */
#include "gqxdisplaycontext.h"

#include "gqxdcimage.h"

#include "imaging/image/imagecopy.h"

#include <QPaintDevice>
#include <QPainter>

namespace {
// trunc(size x (new / old)), the ratio taken first as the device did.
int32_t Rescaled(int32_t size, int16_t resolution, int16_t old)
{
    return int32_t(size * (double(resolution) / old));
}

// floor(a * b / c) for c > 0, without overflow.
int32_t FloorMulDiv(int64_t a, int64_t b, int64_t c)
{
    int64_t n = a * b;
    // Integer division truncates toward zero, so a negative product is rounded up by magnitude: -7
    // / 2 gives -((7 + 1) / 2) = -4. CeilMulDiv mirrors this, turning 7 / 2 into 4.
    return int32_t(n >= 0 ? n / c : -((-n + c - 1) / c));
}
int32_t CeilMulDiv(int64_t a, int64_t b, int64_t c) { return -FloorMulDiv(-a, b, c); }
} // namespace

void GQXDisplayContext::Attach(QPainter* dc) { AttachDevice(dc, dc ? dc->device() : nullptr); }

void GQXDisplayContext::AttachDevice(QPainter* dc, QPaintDevice* device)
{
    dc_ = dc;
    // Without a device the former size and resolution stay.
    if (!device)
        return;
    width_ = device->width();
    height_ = device->height();
    xResolution_ = int16_t(device->logicalDpiX());
    yResolution_ = int16_t(device->logicalDpiY());
}

void GQXDisplayContext::ScaleResolution(int16_t resolution)
{
    int16_t old = xResolution_;
    xResolution_ = yResolution_ = resolution;
    // Both sides follow the old horizontal resolution: 960 x 480 at 96 becomes 1920 x 960 at 192.
    // An old value of 0 gives no ratio to scale by.
    if (old != 0) {
        width_ = Rescaled(width_, resolution, old);
        height_ = Rescaled(height_, resolution, old);
    }
}

void GQXDisplayContext::ScaleXResolution(int16_t resolution)
{
    int16_t old = xResolution_;
    xResolution_ = resolution;
    if (old != 0)
        width_ = Rescaled(width_, resolution, old);
}

void GQXDisplayContext::ScaleYResolution(int16_t resolution)
{
    int16_t old = yResolution_;
    yResolution_ = resolution;
    if (old != 0)
        height_ = Rescaled(height_, resolution, old);
}

int GQXDisplayContext::SetViewRect(const GQRect& rect)
{
    viewRect_ = rect;
    return GetDCImage()->Begin(dc_, rect);
}

int GQXDisplayContext::Flush()
{
    GetDCImage()->End();
    return 0;
}

int GQXDisplayContext::DrawImageAt(const GQRect& rect, GQXImage* image, GQXProgress* progress)
{
    int result = SetViewRect(rect);
    if (result != 0)
        return result;
    GQRect whole = image->Bounds();
    result = DrawImage(rect, image, whole, progress);
    // Runs after a failed drawing too, so the DC image does not stay open; the drawing's result is
    // the one returned.
    Flush();
    return result;
}

GQRect ClipSourceInProportion(const GQRect& dstRect, const GQRect& srcRect, const GQRect& clip)
{
    const int dw = dstRect.Width(), dh = dstRect.Height();
    const int sw = srcRect.Width(), sh = srcRect.Height();
    GQRect src;
    // Left and top round down, right and bottom up. A source 0 to 10 scaled onto 0 to 25 and
    // clipped to 6 to 19 gives 2 to 8. dstRect must not be empty, as its size is the divisor.
    src.left = int16_t(srcRect.left + FloorMulDiv(clip.left - dstRect.left, sw, dw));
    src.top = int16_t(srcRect.top + FloorMulDiv(clip.top - dstRect.top, sh, dh));
    src.right = int16_t(srcRect.left + CeilMulDiv(clip.right - dstRect.left, sw, dw));
    src.bottom = int16_t(srcRect.top + CeilMulDiv(clip.bottom - dstRect.top, sh, dh));
    return src;
}

bool GQXDisplayContext::ClipToView(const GQRect& dstRect, const GQRect& srcRect, GQRect* dst, GQRect* src) const
{
    GQRect clip;
    if (!clip.SetIntersection(dstRect, viewRect_))
        return false;
    *dst = clip;
    *src = srcRect;
    if (!clip.Equals(dstRect) && !srcRect.IsEmpty()) {
        // The source part that falls inside, widened to whole pixels; the
        // destination grows to where that part lands, and the DC image drops
        // what falls outside its span.
        *src = ClipSourceInProportion(dstRect, srcRect, clip);
        const int dw = dstRect.Width(), dh = dstRect.Height();
        const int sw = srcRect.Width(), sh = srcRect.Height();
        // Maps the widened source back: 2 to 8 of 10 lands on 5 to 20 of 25, a little outside the
        // clip of 6 to 19 but at the unclipped scale.
        dst->left = int16_t(dstRect.left + FloorMulDiv(src->left - srcRect.left, dw, sw));
        dst->top = int16_t(dstRect.top + FloorMulDiv(src->top - srcRect.top, dh, sh));
        dst->right = int16_t(dstRect.left + FloorMulDiv(src->right - srcRect.left, dw, sw));
        dst->bottom = int16_t(dstRect.top + FloorMulDiv(src->bottom - srcRect.top, dh, sh));
    }
    // From device to DC image coordinates: with the view's left at 100, 105 becomes 5. Unclipped
    // destinations need this as well.
    dst->Offset(-viewRect_.left, -viewRect_.top);
    return true;
}

int GQXDisplayContext::DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect,
                                 GQXProgress* progress)
{
    GQRect dst, src;
    if (!ClipToView(dstRect, srcRect, &dst, &src))
        return 0;
    return CopyImageRect(GetDCImage(), &dst, image, &src, image->ChannelFlags() & ChannelsColour, 0, progress,
                         smooth_);
}
