/*
 * Refuses reads for display images and sets the size and pixel form they share.
 */
#include "gqxdcimage.h"

int GQXDCImage::ReadRaw(uint8_t*, int32_t, const GQRect*, ChannelMask, uint32_t)
{
    return SetLastError(ImageNoMemory);
}

void GQXDCImage::Shape(const GQRect& rect, ColourMode mode, ChannelMask channels)
{
    width_ = int16_t(rect.Width());
    height_ = int16_t(rect.Height());
    mode_ = mode;
    channels_ = channels;
}
