#include "gqdithercolordiffusion.h"
#include "gqdithercolorpattern.h"
#include "gqdithercolorthreshold.h"
#include "gqdithergraydiffusion.h"
#include "gqdithergraypattern.h"
#include "gqpalette.h"
#include "standardpalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Dither(GQDither& d, Bytes pixels, int width, int rows, int y = 0)
{
    d.Init(width, nullptr, nullptr);
    d.DitherRows(pixels.data(), width, width, y, rows);
    d.End();
    return pixels;
}
int Whites(const Bytes& b) { return int(std::count(b.begin(), b.end(), 255)); }
} // namespace

TEST(Dither, GrayPatterns)
{
    GQDitherGrayPatternThreshold threshold;
    EXPECT_EQ(Dither(threshold, {127, 128, 0, 255}, 4, 1), (Bytes{0, 255, 0, 255}));

    GQDitherGrayPatternBayer bayer;
    Bytes flat = Dither(bayer, Bytes(16, 128), 4, 4);
    EXPECT_EQ(Whites(flat), 8);
    // White exactly where the matrix value is at most 128.
    EXPECT_EQ(Bytes(flat.begin(), flat.begin() + 4), (Bytes{255, 0, 255, 0}));
    EXPECT_EQ(Bytes(flat.begin() + 4, flat.begin() + 8), (Bytes{0, 255, 0, 255}));
    // The image row picks the matrix row.
    EXPECT_EQ(Dither(bayer, Bytes(4, 128), 4, 1, 1), (Bytes{0, 255, 0, 255}));
}

TEST(Dither, GrayDiffusion)
{
    ditherstate::Reset();
    GQDitherGrayDiffusion diffusion;
    EXPECT_EQ(Whites(Dither(diffusion, Bytes(64, 0), 8, 8)), 0);
    EXPECT_EQ(Whites(Dither(diffusion, Bytes(64, 255), 8, 8)), 64);
    int mid = Whites(Dither(diffusion, Bytes(32 * 32, 128), 32, 32));
    EXPECT_GT(mid, 32 * 32 * 4 / 10);
    EXPECT_LT(mid, 32 * 32 * 6 / 10);
    int quarter = Whites(Dither(diffusion, Bytes(32 * 32, 64), 32, 32));
    EXPECT_GT(quarter, 32 * 32 * 15 / 100);
    EXPECT_LT(quarter, 32 * 32 * 35 / 100);

    // The same band dithered twice differs: the noise carries on.
    Bytes first = Dither(diffusion, Bytes(64, 128), 8, 8);
    Bytes second = Dither(diffusion, Bytes(64, 128), 8, 8);
    EXPECT_NE(first, second);
}

TEST(Dither, GrayDiffusionSaturatesInsteadOfWrapping)
{
    // Dark rows push their error into the next; a white row under them must
    // stay white rather than wrap round to black.
    GQDitherGrayDiffusion diffusion;
    Bytes rows(2 * 16, 126);
    std::fill(rows.begin() + 16, rows.end(), 255);
    Bytes out = Dither(diffusion, rows, 16, 2);
    EXPECT_EQ(Whites(Bytes(out.begin() + 16, out.end())), 16);
}

TEST(Dither, DiffusionRowsAlternateDirectionAcrossDitherers)
{
    ditherstate::Reset();
    GQDitherGrayDiffusion gray;
    Dither(gray, Bytes(4, 0), 4, 1);
    EXPECT_TRUE(ditherstate::FlipDirection()); // one gray row set the toggle (and we cleared it)
    GQPalette palette(1);
    palette.BuildInverseMap();
    GQDitherColorDiffusion colour;
    Bytes rgb(6, 0);
    colour.Init(2, palette.InverseMap(), palette.Entries());
    colour.DitherRows(rgb.data(), 2, 6, 0, 1);
    EXPECT_TRUE(ditherstate::FlipDirection()); // a colour row flips it too
}

TEST(Dither, ColourPatternWritesStandardPaletteIndices)
{
    GQDitherColorPattern6 pattern;
    pattern.Init(3, nullptr, nullptr);
    Bytes rgb = {0, 0, 0, 255, 255, 255, 51, 102, 153};
    pattern.DitherRows(rgb.data(), 3, 9, 0, 1);
    EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 3), (Bytes{0, 215, StandardCubeIndex(1, 2, 3)}));
    // Between levels the matrix decides: 25 is level 0 with 8/16 left over.
    Bytes between(3 * 4, 25);
    pattern.DitherRows(between.data(), 4, 12, 0, 1);
    EXPECT_EQ(Bytes(between.begin(), between.begin() + 4),
              (Bytes{uint8_t(StandardCubeIndex(1, 1, 1)), 0, uint8_t(StandardCubeIndex(1, 1, 1)), 0}));
}

TEST(Dither, ColourDiffusionAndThresholdThroughTheInverseMap)
{
    GQPalette palette(3);
    palette.SetEntry(0, 0, 0, 0);
    palette.SetEntry(1, 255, 0, 0);
    palette.SetEntry(2, 0, 0, 255);
    ASSERT_TRUE(palette.BuildInverseMap());
    Bytes exact = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0};
    GQDitherColorDiffusion diffusion;
    diffusion.Init(4, palette.InverseMap(), palette.Entries());
    Bytes rows = exact;
    diffusion.DitherRows(rows.data(), 4, 12, 0, 1);
    EXPECT_EQ(Bytes(rows.begin(), rows.begin() + 4), (Bytes{1, 2, 0, 1}));

    // Half red spread over a row comes out as a mix of black and red.
    Bytes half;
    for (int i = 0; i < 8; ++i)
        half.insert(half.end(), {128, 0, 0});
    diffusion.Init(8, palette.InverseMap(), palette.Entries());
    diffusion.DitherRows(half.data(), 8, 24, 0, 1);
    int reds = int(std::count(half.begin(), half.begin() + 8, 1));
    EXPECT_GE(reds, 3);
    EXPECT_LE(reds, 5);

    GQDitherColorThreshold threshold;
    threshold.Init(4, palette.InverseMap(), palette.Entries());
    Bytes near = {200, 10, 10, 10, 10, 200, 40, 40, 40, 0, 0, 0};
    threshold.DitherRows(near.data(), 4, 12, 0, 1);
    EXPECT_EQ(Bytes(near.begin(), near.begin() + 4), (Bytes{1, 2, 0, 0}));

    // Without an inverse map neither touches the rows.
    GQDitherColorThreshold blind;
    blind.Init(1, nullptr, nullptr);
    Bytes untouched = {9, 9, 9};
    blind.DitherRows(untouched.data(), 1, 3, 0, 1);
    EXPECT_EQ(untouched, (Bytes{9, 9, 9}));
}
