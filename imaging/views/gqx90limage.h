#pragma once
// Its source turned a quarter left (counter-clockwise): view pixel (x, y) is
// source pixel (W-1-y, x).
#include "gqxquarterturnview.h"

class GQX90LImage : public GQXQuarterTurnView {
public:
    GQX90LImage() : GQXQuarterTurnView(false) {}

protected:
    GQXOrientedView* MakeSame() const override;
    GQRect SourceRect(const GQRect& rect) const override;
};
