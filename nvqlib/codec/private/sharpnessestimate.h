#pragma once
// How strongly a picture should be sharpened, from how much of it is smooth
// and skin-coloured: a log-opponent colour transform gives texture, hue and
// saturation per pixel, skin pixels are counted per 8 x 8 block, and the share
// of skin blocks blends two pairs of constants, one pair chosen by whether the
// quality check's trial encode beat its PSNR threshold. The smoothed skin map
// and a copy with inverted skin blocks go to the row source (operation 7).
#include "jpcodec.h"

#include <cstddef>

namespace nvq {

struct PictureView {
    const std::uint8_t* row0; // blue, green, red bytes
    std::ptrdiff_t stride;
    int width, height;
};

// False when a working picture cannot be had.
bool EstimateSharpening(JpRowSource* src, const PictureView& picture, bool beatThreshold, float& estimate);

// The estimate for a share of skin blocks (0..1).
float SharpeningForSkinShare(double share, bool beatThreshold);

} // namespace nvq
