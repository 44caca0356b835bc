#pragma once
// Its source turned a quarter right (clockwise): view pixel (x, y) is source
// pixel (y, H-1-x).
#include "gqxquarterturnview.h"

class GQX90RImage : public GQXQuarterTurnView {
public:
    GQX90RImage() : GQXQuarterTurnView(true) {}

protected:
    GQXOrientedView* MakeSame() const override;
    GQRect SourceRect(const GQRect& rect) const override;
};
