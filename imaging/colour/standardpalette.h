#pragma once
// The program's standard 256-colour palette: the one order shared by the
// display contexts and the ordered colour ditherer, which writes its indices
// without looking at any palette.
//   0..215  the 6x6x6 cube: index 36r + 6g + b is (51r, 51g, 51b)
//   216..225 gray, 226..235 blue, 236..245 green, 246..255 red ramps over the
//            ten levels 17, 34, 68, ..., 238 (multiples of 17 that 51 does not divide)
#include <cstdint>

class GQPalette;

inline constexpr int StandardPaletteCount = 256;

// Index of the cube colour (51r, 51g, 51b), r, g, b in 0..5.
inline constexpr int StandardCubeIndex(int r, int g, int b) { return 36 * r + 6 * g + b; }

// Fills the first 256 entries of a palette with the standard colours.
void FillStandardPalette(GQPalette& palette);
// A new standard palette, or null when memory runs out.
GQPalette* MakeStandardPalette();
