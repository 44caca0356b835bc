#pragma once
// Identity numbers of palettes read from files: 1 for the standard 6 x 6 x 6
// colour cube, else a new number, so palettes of different files never share one.
#include "rowbandheader.h"

#include <cstdint>

// The next number of a program-wide counter that starts at 2 (wrapping at 16 bits).
uint16_t NextPaletteId();
// 1 when the block holds the 6 x 6 x 6 cube, from its start or its end, or
// when its sample entries use only the cube's levels; else 0.
int IsStandardCubePalette(const PaletteBlock& palette);
