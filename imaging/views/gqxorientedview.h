#pragma once
// The common part of the views that turn or mirror their source pixel by
// pixel (180 degrees, quarter turns, mirror): rectangles map to the source,
// pixels are reordered on the way. A Bilevel source is turned through its
// gray form (to gray, the same view, back to Bilevel), since single pixels
// of packed rows cannot be moved. Writes reach the source unblended.
#include "colourchain.h"
#include "gqximage.h"

class GQXOrientedView : public GQXImage {
public:
    ~GQXOrientedView() override;

    virtual int Attach(GQXImage* source);
    void Release() override;
    int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // The caller's buffer holds the same pixels afterwards.
    int WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags,
                  int32_t useMask) override;

protected:
    // A new unattached view of the same kind (for the Bilevel chain).
    virtual GQXOrientedView* MakeSame() const = 0;
    virtual bool SwapsAxes() const { return false; }
    // The source rectangle that holds the view's rect.
    virtual GQRect SourceRect(const GQRect& rect) const = 0;
    // Reads or writes rect through srcRect; the base reorders in place.
    virtual int ReadOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                             ChannelMask mask, uint32_t flags);
    virtual int WriteOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect,
                              ChannelMask mask, uint32_t flags);
    // Reorders a block in place (its own inverse).
    virtual void Reorder(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const {}

private:
    ColourChain chain_;
};
