#pragma once
// The red-eye correction at a stored point, applied on a tool's behalf.
#include "gqximagefilter.h"

class GQXToolFilterRedEye : public GQXToolFilter {
public:
    GQXToolFilterRedEye();
    // 1 (nothing done) unless the picture has three colour channels.
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
    // The point: x and y, 16 bits each.
    uint16_t ParamsSize() override { return 4; }
    int GetParams(void* buffer) override;
    int SetParams(const void* buffer) override;

    GQPoint Point() const { return point_; }

private:
    GQPoint point_{};
};
