/*
 * Makes quarter turns, where a block of w by h pixels becomes h by w, so both directions go
 * through a temporary block instead of reordering the caller's buffer in place.
 */
#include "gqxquarterturnview.h"

#include "pixelbuffer.h"
#include "pixelrows.h"
#include "pixeltables.h"

int GQXQuarterTurnView::ReadOriented(uint8_t* buffer, int32_t stride, const GQRect&, const GQRect& srcRect,
                                     ChannelMask mask, uint32_t flags)
{
    const int n = ChannelCount(mask);
    const int w = srcRect.Width(), h = srcRect.Height();
    // Rows in temp are packed without padding, w * n bytes each: a 10 by 4 RGB block takes 120
    // bytes.
    PixelBuffer temp = AllocatePixels(std::size_t(w) * h * n);
    if (!temp)
        return ImageNoMemory;
    int result = source_->ReadRect(temp.get(), w * n, &srcRect, mask, flags);
    if (result == ImageOk)
        (clockwise_ ? RotateRight : RotateLeft)(buffer, stride, temp.get(), w * n, w, h, n);
    return result;
}

int GQXQuarterTurnView::WriteOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                                      ChannelMask mask, uint32_t flags)
{
    const int n = ChannelCount(mask);
    const int w = srcRect.Width(), h = srcRect.Height();
    PixelBuffer temp = AllocatePixels(std::size_t(w) * h * n);
    if (!temp)
        return ImageNoMemory;
    // The caller's block is h wide and w high: turn it back the other way.
    (clockwise_ ? RotateLeft : RotateRight)(temp.get(), w * n, buffer, stride, rect.Width(), rect.Height(), n);
    // The turned pixels are in temp and the caller's buffer was not reordered, so nothing has to
    // be turned back after the write.
    return source_->WriteRect(temp.get(), w * n, &srcRect, mask, flags, 0);
}
