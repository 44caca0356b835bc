#pragma once
// The common part of the two quarter-turn views: width and height swap, and
// blocks are turned through a temporary buffer of the source rectangle.
#include "gqxorientedview.h"

class GQXQuarterTurnView : public GQXOrientedView {
protected:
    explicit GQXQuarterTurnView(bool clockwise) : clockwise_(clockwise) {}
    bool SwapsAxes() const override { return true; }
    int ReadOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect, ChannelMask mask,
                     uint32_t flags) override;
    int WriteOriented(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& srcRect, ChannelMask mask,
                      uint32_t flags) override;

private:
    bool clockwise_;
};
