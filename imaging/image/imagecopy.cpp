/*
 * Reduces a copy to plane moves between equal-sized images by putting views in front of them.
 * CopyImageRect wraps partial rectangles in framed windows, CopyImage wraps a source of another
 * size or mode and calls itself on the view, and CopyPlanes moves the tiles. The views are locals,
 * so they live just as long as the copy that reads through them. Steps of CopyImage run under a
 * nested progress when the caller passes one, and a failing result is handed straight up.
 */
#include "imagecopy.h"

#include "gqxframedimage.h"
#include "gqximage.h"
#include "gqxmodechangedimage.h"
#include "gqxresizedimage.h"
#include "pixeltables.h"

#include "framework/progress/gqxprogress.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <memory>

namespace {
bool IsWhole(const GQRect& r, const GQXImage* image)
{
    return r.left == 0 && r.top == 0 && r.right == image->Width() && r.bottom == image->Height();
}

// A progress for one step of an outer one: it fills exactly that step.
std::unique_ptr<GQXProgress> NestedStep(GQXProgress* outer, int step)
{
    if (!outer)
        return nullptr;
    outer->SetPos(step);
    return std::make_unique<GQXProgress>(outer->Context());
}
} // namespace

int CopyImageRect(GQXImage* dst, const GQRect* dstRect, GQXImage* src, const GQRect* srcRect, ChannelMask channels,
                  int blend, GQXProgress* progress, int quality)
{
    if (dstRect->Width() <= 0 || dstRect->Height() <= 0 || srcRect->Width() < 1 || srcRect->Height() < 1)
        return ImageOk;
    // The window's own bounds count as whole, so the second call passes this test and goes on to
    // the destination.
    if (!IsWhole(*srcRect, src)) {
        GQXFramedImage window;
        int result = window.Attach(src, srcRect);
        if (result != ImageOk)
            return result;
        GQRect whole = window.Bounds();
        return CopyImageRect(dst, dstRect, &window, &whole, channels, blend, progress, quality);
    }
    if (IsWhole(*dstRect, dst))
        return CopyImage(dst, src, channels, blend, progress, quality);
    GQXFramedImage window;
    int result = window.Attach(dst, dstRect);
    if (result != ImageOk)
        return result;
    return CopyImage(&window, src, channels, blend, progress, quality);
}

int CopyImage(GQXImage* dst, GQXImage* src, ChannelMask channels, int blend, GQXProgress* progress, int quality)
{
    // Scaling comes before the mode change, so conversion and its dither work on pixels already at
    // dst's size.
    if (dst->Width() != src->Width() || dst->Height() != src->Height()) {
        GQXResizedImage resized;
        int result = resized.Create(src, dst->Width(), dst->Height(), quality);
        if (result != ImageOk)
            return result;
        return CopyImage(dst, &resized, channels, blend, progress, quality);
    }
    const ChannelMask mask = channels & ChannelMaskPlane;
    ChannelMask rest = channels & ~ChannelMaskPlane;
    const ChannelMask sourceColours = src->ChannelFlags() & ChannelsColour;
    // Mode conversion needs the source's full set of colours. A request for just some of them, say
    // two of RGB's three, is copied plane by plane below, unconverted.
    const bool wholeColours = sourceColours != 0 && (rest & ChannelsColour) == sourceColours;
    // Mask plus all of RGB gives 1 + 1 = 2 steps; two colours of RGB alone also give 2, one per
    // plane.
    const int steps = (mask ? 1 : 0) + (wholeColours ? 1 + ChannelCount(rest & ~ChannelsColour) : ChannelCount(rest));
    if (progress)
        progress->SetRange(0, std::max(steps, 1));
    int step = 0;
    // The mask goes first so that, with blend and an active selection, the colours after it are
    // blended by the new mask.
    if (mask) {
        auto nested = NestedStep(progress, step++);
        int result = CopyPlanes(dst, ChannelMaskPlane, src, ChannelMaskPlane, 0, nested.get());
        if (result != ImageOk)
            return result;
    }
    if (wholeColours) {
        auto nested = NestedStep(progress, step++);
        if (src->Mode() != dst->Mode()) {
            GQXModeChangedImage view;
            int result = view.Attach(src, dst->Mode(), dst->Palette(), DitherOrdered);
            if (result != ImageOk)
                return result;
            result = CopyImage(dst, &view, view.ChannelFlags() & ChannelsColour, blend, nested.get(), quality);
            nested.reset();
            if (result == ImageOk && progress)
                progress->Finish();
            return result;
        }
        int result = CopyPlanes(dst, sourceColours, src, sourceColours, blend, nested.get());
        if (result != ImageOk)
            return result;
        rest &= ~ChannelsColour;
    }
    for (int bit = 0; bit < 8; ++bit) {
        const ChannelMask plane = ChannelMask(1) << bit;
        if (!(rest & plane))
            continue;
        auto nested = NestedStep(progress, step++);
        int result = CopyPlanes(dst, plane, src, plane, blend, nested.get());
        if (result != ImageOk)
            return result;
    }
    if (progress)
        progress->Finish();
    return ImageOk;
}

int CopyPlanes(GQXImage* dst, ChannelMask dstChannels, GQXImage* src, ChannelMask srcChannels, int blend,
               GQXProgress* progress)
{
    const int tileWidth = std::min<int>(src->GetTileWidth(), src->Width());
    const int tileHeight = std::min<int>(src->GetTileHeight(), src->Height());
    // A zero tile size would never advance the loops below, so an empty image ends here as
    // success.
    if (tileWidth <= 0 || tileHeight <= 0)
        return ImageOk;
    const int n = ChannelCount(srcChannels);
    auto* buffer = static_cast<uint8_t*>(platform::Allocate(std::size_t((n * tileWidth + 3) & ~3) * tileHeight));
    if (!buffer)
        return ImageNoMemory;
    if (progress)
        progress->SetRange(0, src->Height());
    int result = ImageOk;
    // The counters are int, not int16_t: at height 32767 with 128-row tiles, top steps from 32640
    // to 32768, past the int16_t range.
    for (int top = 0; top < src->Height() && result == ImageOk; top += tileHeight) {
        if (progress)
            progress->SetPos(top);
        const int bottom = std::min<int>(top + tileHeight, src->Height());
        for (int left = 0; left < src->Width() && result == ImageOk; left += tileWidth) {
            const int right = std::min<int>(left + tileWidth, src->Width());
            // Tiles at the right edge pack tighter: in an RGB image 300 pixels wide, 128-pixel
            // tiles use 384 bytes a row and the last, 44 wide, uses 132.
            const int32_t stride = (n * (right - left) + 3) & ~3;
            GQRect tile{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
            result = src->ReadRect(buffer, stride, &tile, srcChannels, 1 | ReadInPassing);
            if (result == ImageOk)
                result = dst->WriteRect(buffer, stride, &tile, dstChannels, 1, blend);
            // Checked after the write, so a cancelled copy leaves the tiles done so far in dst.
            if (result == ImageOk && progress && progress->IsCancelled())
                result = ImageBadArgument;
        }
    }
    platform::Release(buffer);
    if (result == ImageOk && progress)
        progress->Finish();
    return result;
}
