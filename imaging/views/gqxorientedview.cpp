/*
 * Carries reads and writes between a view and its source, leaving the geometry to the derived
 * class. Attach records the source and, for Bilevel, builds a chain around a second view from
 * MakeSame. Later calls go to that chain's back or through SourceRect into ReadOriented and
 * WriteOriented.
 */
#include "gqxorientedview.h"

#include <utility>

GQXOrientedView::~GQXOrientedView() { Release(); }

void GQXOrientedView::Release()
{
    chain_.Release();
    source_ = nullptr;
}

int GQXOrientedView::Attach(GQXImage* source)
{
    if (source->Mode() == ModeBilevel) {
        GQXOrientedView* inner = MakeSame();
        int result = chain_.Build(source, inner, [inner](GQXImage* gray) { return inner->Attach(gray); });
        if (result != ImageOk) {
            Release();
            return result;
        }
    }
    source_ = source;
    CopyAttributes(source);
    // The swap must follow CopyAttributes, which brings in the source's own size.
    if (SwapsAxes())
        std::swap(width_, height_);
    return ImageOk;
}

int GQXOrientedView::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (mode_ == ModeBilevel)
        return chain_.Back()->ReadRect(buffer, stride, rect, mask, flags);
    return ReadOriented(buffer, stride, *rect, SourceRect(*rect), mask, flags);
}

int GQXOrientedView::WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                               uint32_t flags, int32_t)
{
    if (mode_ == ModeBilevel)
        return chain_.Back()->WriteRect(buffer, stride, rect, mask, flags, 0);
    return WriteOriented(buffer, stride, *rect, SourceRect(*rect), mask, flags);
}

int GQXOrientedView::ReadOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                                  ChannelMask mask, uint32_t flags)
{
    // The source fills the caller's buffer directly, so this version suits only mappings that keep
    // the block's width and height.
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
    // Reordering a second time undoes the first, which restores the caller's pixels whether or not
    // the write succeeded.
    Reorder(buffer, stride, rect, mask);
    return result;
}
