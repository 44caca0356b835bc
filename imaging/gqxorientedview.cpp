/*
 * Shows a source image in another orientation, reading and writing through it without storing the
 * picture. A request is mapped by SourceRect to the matching source rectangle, transferred, and
 * put in order in the caller's buffer. Bilevel sources take a longer path, a chain of views ending
 * in back_, because packed bits cannot be moved about as bytes. Attach must succeed before a
 * transfer.
 */
#include "gqxorientedview.h"

#include "gqxmodechangedimage.h"

#include <new>
#include <utility>

GQXOrientedView::~GQXOrientedView() { Release(); }

void GQXOrientedView::Release()
{
    // Each view reads from the one deleted after it, so readers go before what they read.
    delete back_;
    delete inner_;
    delete toGray_;
    back_ = nullptr;
    inner_ = nullptr;
    toGray_ = nullptr;
    source_ = nullptr;
}

int GQXOrientedView::Attach(GQXImage* source)
{
    if (source->Mode() == ModeBilevel) {
        toGray_ = new (std::nothrow) GQXModeChangedImage;
        back_ = new (std::nothrow) GQXModeChangedImage;
        inner_ = MakeSame();
        if (!toGray_ || !back_ || !inner_) {
            Release();
            return ImageNoMemory;
        }
        // The chain runs from the source to gray, to this orientation in gray, and back to
        // Bilevel. inner_ is given a gray source, so its own Attach builds no further chain.
        int result = toGray_->Attach(source, ModeGray, nullptr, DitherThreshold);
        if (result == ImageOk)
            result = inner_->Attach(toGray_);
        if (result == ImageOk)
            result = back_->Attach(inner_, ModeBilevel, nullptr, DitherThreshold);
        if (result != ImageOk) {
            Release();
            return result;
        }
    }
    source_ = source;
    CopyAttributes(source);
    if (SwapsAxes())
        std::swap(width_, height_);
    return ImageOk;
}

int GQXOrientedView::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (mode_ == ModeBilevel)
        return back_->ReadRect(buffer, stride, rect, mask, flags);
    return ReadOriented(buffer, stride, *rect, SourceRect(*rect), mask, flags);
}

int GQXOrientedView::WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                               uint32_t flags, int32_t)
{
    if (mode_ == ModeBilevel)
        return back_->WriteRect(buffer, stride, rect, mask, flags, 0);
    return WriteOriented(buffer, stride, *rect, SourceRect(*rect), mask, flags);
}

int GQXOrientedView::ReadOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                                  ChannelMask mask, uint32_t flags)
{
    int result = source_->ReadRect(buffer, stride, &srcRect, mask, flags);
    if (result == ImageOk)
        Reorder(buffer, stride, rect, mask);
    return result;
}

int GQXOrientedView::WriteOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                                   ChannelMask mask, uint32_t flags)
{
    Reorder(buffer, stride, rect, mask);
    int result = source_->WriteRect(buffer, stride, &srcRect, mask, flags, 0);
    // Reordering again gives the caller its buffer back, which needs Reorder to be its own
    // inverse.
    Reorder(buffer, stride, rect, mask);
    return result;
}
