/*
 * Paints a picture by acting as the target of an image copy: DrawTo opens the span on the painter
 * and runs CopyImageRect, and WriteRaw passes the rows it receives straight to the device.
 */
#include "gqdcimage.h"

#include "devicerows.h"

#include "imaging/image/imagecopy.h"
#include "imaging/image/pixeltables.h"

int GQDCImage::DrawTo(QPainter* dc, const GQRect& dstRect, GQXImage* source, const GQRect& srcRect,
                      GQXProgress* progress)
{
    width_ = int16_t(dstRect.Width());
    height_ = int16_t(dstRect.Height());
    DeviceSpan previous = span_;
    span_.Open(dc, dstRect.left, dstRect.top);
    mode_ = ModeBGR;
    channels_ = ChannelsRGB;
    GQRect all = Bounds();
    int result = CopyImageRect(this, &all, source, &srcRect, source->ChannelFlags() & ChannelsColour, 0, progress, 1);
    // Restored whatever the copy returned, so the painter is not kept after the call.
    span_ = previous;
    return result;
}

int GQDCImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    return span_.Paint(buffer, stride, *rect, ChannelCount(mask)) ? 0 : SetLastError(ImageNoMemory);
}
