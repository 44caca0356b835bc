#pragma once
// The unsharp mask with which reductions are sharpened: clamp(2 * pixel -
// blur) against a 3 x 3 blur of the given weights.
#include "gqsharpfilter.h"
#include "gqxumblur3x3.h"

class GQXUMSharp3x3 : public GQSharpFilter {
public:
    // Nine blur weights, row-major.
    GQXUMSharp3x3(const double* weights, int amount, int threshold);
    int16_t GetKernelSize() override { return 3; }

private:
    GQXUMBlur3x3 blur_;
};

// The blur against which reductions (resized views, thumbnails) are
// sharpened: the mean of the four direct neighbours.
inline constexpr double NeighbourMeanWeights[9] = {0, 0.25, 0, 0.25, 0, 0.25, 0, 0.25, 0};
// The sharpening amount of a reduction by about factor pixels to one.
inline int ReductionSharpenAmount(int factor) { return factor < 6 ? 10 * factor : 60; }
