#include "gqxmemorydc.h"

#include "gqxmodechangedimage.h"
#include "imagecopy.h"

int GQXMemoryDCImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (!active_)
        return SetLastError(ImageNoMemory);
    return tiles_.ReadRect(buffer, stride, rect, mask, flags);
}

int GQXMemoryDCImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (!active_)
        return SetLastError(ImageNoMemory);
    return tiles_.WriteRect(buffer, stride, rect, mask, flags, 0);
}

int GQXMemoryDCImage::Begin(QPainter*, const GQRect& rect)
{
    Shape(rect, ModeRGB, ChannelsRGB | ChannelMaskPlane);
    int result = tiles_.Create(ModeRGB, width_, height_, nullptr);
    active_ = result == 0;
    return result;
}

void GQXMemoryDCImage::End()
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
    GQXImage* source = image;
    if (image->Mode() == ModeBilevel) {
        int result = gray.Attach(image, ModeGray, nullptr, DitherThreshold);
        if (result != 0)
            return result;
        source = &gray;
    }
    image_.SetSelectionActive(true);
    int result = CopyImageRect(&image_, &dst, source, &src, ChannelMaskPlane, 0, progress, smooth_);
    if (result == 0)
        result = CopyImageRect(&image_, &dst, source, &src, image->ChannelFlags() & ChannelsColour, 1, progress,
                               smooth_);
    if (result == 0)
        result = image_.FillRectValue(255, &dst, ChannelMaskPlane, 0);
    image_.SetSelectionActive(false);
    return result;
}
