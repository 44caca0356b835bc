/*
 * Presents a scanner's row stream as an image that can be read once from top to bottom. The
 * constructor derives mode, channels and size from the picture format, and ReadRaw passes rows
 * straight from the reader into the caller's buffer, with next_ marking the only row it may start
 * from.
 */
#include "scanrowsimage.h"

ScanRowsImage::ScanRowsImage(const platform::twain::PictureFormat& format, platform::twain::RowReader& rows)
    : rows_(rows)
{
    mode_ = format.bitsPerPixel == 1 ? ModeBilevel : format.bitsPerPixel == 8 ? ModeGray : ModeRGB;
    channels_ = format.bitsPerPixel == 24 ? ChannelsRGB : ChannelsGray;
    width_ = int16_t(format.width);
    height_ = int16_t(format.height);
    // A resolution outside 1 to 65535 leaves the base class's value in place.
    if (format.resolution > 0 && format.resolution <= 0xFFFF)
        resolution_ = uint16_t(format.resolution);
}

int ScanRowsImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    // After rows 0 to 7 were read, the next request must have top 8 and span the full width.
    if (rect->top != next_ || rect->left != 0 || rect->right != width_ || mask != channels_)
        return SetLastError(ImageBadArgument);
    if (stride < RequestRowBytes(width_, channels_))
        return SetLastError(ImageBadArgument);
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride) {
        if (!rows_.ReadRow(buffer))
            return SetLastError(ImageBadArgument);
        ++next_;
    }
    return ImageOk;
}
