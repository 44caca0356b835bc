/*
 * Serves reads and writes by mapping the rectangle to the source's rows and reversing the row
 * order in the caller's buffer. A read flips after the source has filled the buffer, a write flips
 * before the source takes it and again afterwards.
 */
#include "gqxflipimage.h"

#include "pixelrows.h"
#include "pixeltables.h"

GQXFlipImage::~GQXFlipImage() { Release(); }

int GQXFlipImage::Attach(GQXImage* source)
{
    source_ = source;
    CopyAttributes(source);
    return ImageOk;
}

void GQXFlipImage::Release() { source_ = nullptr; }

GQRect GQXFlipImage::SourceRect(const GQRect& r) const
{
    // Top and bottom trade places so that the result stays ordered: with a height of 100, rows 10
    // to 30 become 70 to 90.
    return GQRect{r.left, int16_t(height_ - r.bottom), r.right, int16_t(height_ - r.top)};
}

void GQXFlipImage::Flip(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const
{
    FlipRowsInPlace(buffer, stride, rect.Height(), RequestRowBytes(rect.Width(), mask));
}

int GQXFlipImage::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    GQRect src = SourceRect(*rect);
    int result = source_->ReadRect(buffer, stride, &src, mask, flags);
    if (result == ImageOk)
        Flip(buffer, stride, *rect, mask);
    return result;
}

int GQXFlipImage::WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags,
                            int32_t useMask)
{
    GQRect src = SourceRect(*rect);
    Flip(buffer, stride, *rect, mask);
    int result = source_->WriteRect(buffer, stride, &src, mask, flags, useMask);
    // Restores the caller's rows, even when the write failed.
    Flip(buffer, stride, *rect, mask);
    return result;
}
