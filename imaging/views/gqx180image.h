#pragma once
// Its source turned by 180 degrees: view pixel (x, y) is source pixel (W-1-x, H-1-y).
#include "gqxorientedview.h"

class GQX180Image : public GQXOrientedView {
protected:
    GQXOrientedView* MakeSame() const override;
    GQRect SourceRect(const GQRect& rect) const override;
    void Reorder(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const override;
};
