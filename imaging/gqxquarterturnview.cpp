#include "gqxquarterturnview.h"

#include "memory.h"
#include "pixelrows.h"
#include "pixeltables.h"

int GQXQuarterTurnView::ReadOriented(uint8_t* buffer, int32_t stride, const GQRect&, const GQRect& srcRect,
                                     ChannelMask mask, uint32_t flags)
{
    const int n = ChannelCount(mask);
    const int w = srcRect.Width(), h = srcRect.Height();
    auto* temp = static_cast<uint8_t*>(platform::Allocate(std::size_t(w) * h * n));
    if (!temp)
        return ImageNoMemory;
    int result = source_->ReadRect(temp, w * n, &srcRect, mask, flags);
    if (result == ImageOk) {
        if (clockwise_)
            RotateRight(buffer, stride, temp, w * n, w, h, n);
        else
            RotateLeft(buffer, stride, temp, w * n, w, h, n);
    }
    platform::Release(temp);
    return result;
}

int GQXQuarterTurnView::WriteOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                                      ChannelMask mask, uint32_t flags)
{
    const int n = ChannelCount(mask);
    const int w = srcRect.Width(), h = srcRect.Height();
    auto* temp = static_cast<uint8_t*>(platform::Allocate(std::size_t(w) * h * n));
    if (!temp)
        return ImageNoMemory;
    // The caller's block is h wide and w high: turn it back the other way.
    if (clockwise_)
        RotateLeft(temp, w * n, buffer, stride, rect.Width(), rect.Height(), n);
    else
        RotateRight(temp, w * n, buffer, stride, rect.Width(), rect.Height(), n);
    int result = source_->WriteRect(temp, w * n, &srcRect, mask, flags, 0);
    platform::Release(temp);
    return result;
}
