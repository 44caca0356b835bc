/*
 * Turns blocks between the caller's buffer and a temporary one shaped like the source rectangle,
 * since a quarter turn changes the row length. Reads fill the temporary block from the source and
 * then rotate it out; writes rotate the caller's block into it and then pass it on.
 */
#include "gqxquarterturnview.h"

#include "pixelbuffer.h"
#include "pixelrows.h"
#include "pixeltables.h"

namespace {
// The source rectangle's pixels in a buffer of their own, rows with no gap.
struct SourceBlock {
    SourceBlock(const GQRect& srcRect, ChannelMask mask)
        : n(ChannelCount(mask)), w(srcRect.Width()), h(srcRect.Height()), stride(w * n),
          pixels(AllocatePixels(std::size_t(stride) * h))
    {
    }
    // Members are initialised in declaration order: stride needs n and w, and pixels needs stride
    // and h, so these must stay in this order.
    int n, w, h;
    int32_t stride;
    PixelBuffer pixels;
};
} // namespace

int GQXQuarterTurnView::ReadOriented(uint8_t* buffer, int32_t stride, const GQRect&, const GQRect& srcRect,
                                     ChannelMask mask, uint32_t flags)
{
    // A view request 20 wide and 10 high needs a block 10 wide and 20 high.
    SourceBlock block(srcRect, mask);
    if (!block.pixels)
        return ImageNoMemory;
    int result = source_->ReadRect(block.pixels.get(), block.stride, &srcRect, mask, flags);
    if (result == ImageOk)
        (clockwise_ ? RotateRight : RotateLeft)(buffer, stride, block.pixels.get(), block.stride, block.w, block.h,
                                                block.n);
    return result;
}

int GQXQuarterTurnView::WriteOriented(uint8_t* buffer, int32_t stride, const GQRect&, const GQRect& srcRect,
                                      ChannelMask mask, uint32_t flags)
{
    SourceBlock block(srcRect, mask);
    if (!block.pixels)
        return ImageNoMemory;
    // The caller's block is h wide and w high: turn it back the other way.
    (clockwise_ ? RotateLeft : RotateRight)(block.pixels.get(), block.stride, buffer, stride, block.h, block.w,
                                            block.n);
    // The caller's buffer served only as input to the rotation, so nothing has to be turned back
    // here.
    return source_->WriteRect(block.pixels.get(), block.stride, &srcRect, mask, flags, 0);
}
