#pragma once
// Its source mirrored left to right: view pixel (x, y) is source pixel (W-1-x, y).
#include "gqxorientedview.h"

class GQXMirrorImage : public GQXOrientedView {
protected:
    GQXOrientedView* MakeSame() const override;
    GQRect SourceRect(const GQRect& rect) const override;
    void Reorder(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const override;
};
