/*
 * Fills a palette with the cube and then the four ramps, for a given palette or a new one.
 */
#include "standardpalette.h"

#include "gqpalette.h"

void FillStandardPalette(GQPalette& palette)
{
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.SetEntry(StandardCubeIndex(r, g, b), uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b));
    int level = 0;
    for (int v = 17; v <= 238; v += 17) {
        // Of the 14 multiples of 17 up to 238, the shades 51, 102, 153 and 204 are skipped because
        // the cube holds them, leaving level 0 to 9.
        if (v % 51 == 0)
            continue;
        auto u = static_cast<uint8_t>(v);
        palette.SetEntry(216 + level, u, u, u);
        palette.SetEntry(226 + level, 0, 0, u);
        palette.SetEntry(236 + level, 0, u, 0);
        palette.SetEntry(246 + level, u, 0, 0);
        ++level;
    }
}

GQPalette* MakeStandardPalette()
{
    GQPalette* palette = GQPalette::Make(StandardPaletteCount);
    if (palette)
        FillStandardPalette(*palette);
    return palette;
}
