#pragma once
// The eleven pixel formats of an image, and how conversions to Bilevel and
// Indexed dither.
#include <cstdint>

enum ColourMode : int32_t {
    ModeBilevel = 0, // 1 bit, packed, set bit white
    ModeGray4 = 1,
    ModeGray = 2,    // 1 byte, 0 black
    ModeIndexed = 3, // 1 byte, index into the image's palette
    ModeRGB = 4,
    ModeBGR = 5,
    ModeRGB16 = 6,
    ModeHSV = 7, // hue 0..251, 42 units per sixth of the circle
    ModeYIQ = 8,
    ModeYCC = 9, // full-range JPEG YCbCr
    ModeCMYK = 10,
};
inline constexpr int ColourModeCount = 11;

inline bool IsValidColourMode(int mode) { return mode >= 0 && mode < ColourModeCount; }

// 0 threshold, 2 error diffusion, any other value ordered pattern.
using DitherKind = int32_t;
inline constexpr DitherKind DitherThreshold = 0;
inline constexpr DitherKind DitherDiffusion = 2;
inline constexpr DitherKind DitherOrdered = 3;
