/*
 * Checks the pixel converters that CreateModeChanger makes for pairs of colour modes, then the row
 * kernels for gray, HSV, YCC and packed bilevel on exact values. For a pair, SampleOf supplies the
 * source pixel, HasConverter tells whether a converter must exist, and Expected gives the bytes
 * that must come out or says that nothing may be written. SampleOf and Expected both rely on the
 * entry order of TestPalette, so they change together. The memory test switches allocation failure
 * on around a conversion and must switch it off again before going on.
 */
#include "colourkernels.h"
#include "gqpalette.h"
#include "gqxmodechanger.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// One pixel of each mode, as a converter reads it, and its bytes per pixel.
struct Sample {
    Bytes pixel;
    int step;
};
Sample SampleOf(int mode)
{
    switch (mode) {
    case ModeBilevel: return {{0x80}, 1};              // white
    case ModeGray: return {{100}, 1};
    case ModeIndexed: return {{1}, 1};                 // red in the test palette
    case ModeRGB: return {{255, 0, 0}, 3};
    case ModeBGR: return {{0, 0, 255}, 3};             // red
    case ModeHSV: return {{0, 255, 255}, 3};           // red
    case ModeYCC: return {{76, 85, 255}, 3};           // red, give or take
    // From here down the modes are expected to give a pixel just when copied to themselves, so the
    // bytes need no colour meaning; they differ so that a lost or swapped byte shows.
    case ModeRGB16: return {{11, 22}, 2};
    case ModeCMYK: return {{11, 22, 33, 44}, 4};
    case ModeYIQ: return {{11, 22, 33}, 3};
    default: return {{11}, 1};
    }
}

constexpr int A = 16; // marks "no converter for the pair"

// What one pixel becomes; nullopt: the destination is left untouched.
std::optional<Bytes> Expected(int s, int d)
{
    const Bytes white = {255, 255, 255};
    const Bytes red = {255, 0, 0};
    // Indexed lands on its own index even though it passes through the ditherer, because both
    // sides use the same palette and red is an exact entry.
    if (s == d)
        return s == ModeIndexed ? Bytes{1} : SampleOf(s).pixel;
    // Source times 16 plus destination folds the pair into one label; with 11 modes numbered from
    // 0 no two pairs collide. A pair not listed means that the converter exists but writes
    // nothing, which differs from having no converter.
    switch (s * A + d) {
    case ModeBilevel * A + ModeGray: return Bytes{255};
    case ModeBilevel * A + ModeIndexed: return Bytes{2};
    case ModeBilevel * A + ModeRGB:
    case ModeBilevel * A + ModeBGR: return white;
    case ModeGray * A + ModeBilevel: return Bytes{0x00};
    // Gray 100 is 100 away from black in each channel and 155 away from white, so the black entry
    // wins.
    case ModeGray * A + ModeIndexed: return Bytes{0};
    case ModeGray * A + ModeRGB:
    case ModeGray * A + ModeBGR: return Bytes{100, 100, 100};
    case ModeIndexed * A + ModeBilevel: return Bytes{0x00};
    case ModeIndexed * A + ModeGray: return Bytes{76};
    case ModeIndexed * A + ModeRGB: return red;
    case ModeIndexed * A + ModeBGR: return Bytes{0, 0, 255};
    case ModeIndexed * A + ModeHSV: return Bytes{0, 255, 255};
    case ModeRGB * A + ModeBilevel: return Bytes{0x00};
    case ModeRGB * A + ModeGray: return Bytes{76};
    case ModeRGB * A + ModeIndexed: return Bytes{1};
    case ModeRGB * A + ModeBGR: return Bytes{0, 0, 255};
    case ModeRGB * A + ModeHSV: return Bytes{0, 255, 255};
    case ModeRGB * A + ModeYCC: return Bytes{76, 85, 255};
    case ModeBGR * A + ModeRGB: return red;
    case ModeHSV * A + ModeIndexed: return Bytes{1};
    case ModeHSV * A + ModeRGB: return red;
    case ModeHSV * A + ModeYCC: return Bytes{76, 85, 255};
    // The way back loses one level: with the usual YCbCr weights red is 76 + 1.402 * (255 - 128) =
    // 254.05, cut to 254. The HSV value below shows the same 254.
    case ModeYCC * A + ModeRGB: return Bytes{254, 0, 0};
    case ModeYCC * A + ModeHSV: return Bytes{0, 255, 254};
    default: return std::nullopt;
    }
}

// YCC is the exception on both sides: 3 pairs start from it, 2 more end in it, and the other 10
// modes pair freely among themselves, which makes 3 + 2 + 100 = 105 converters.
bool HasConverter(int s, int d)
{
    if (s == ModeYCC)
        return d == ModeRGB || d == ModeHSV || d == ModeYCC;
    if (d == ModeYCC)
        return s == ModeRGB || s == ModeHSV;
    return true;
}

// The indices 0 black, 1 red, 2 white and 3 blue are written into the tables above. Changers get a
// plain pointer to the palette, so a test declares the palette first and it is destroyed last.
std::unique_ptr<GQPalette> TestPalette()
{
    auto p = std::make_unique<GQPalette>(4);
    p->SetEntry(0, 0, 0, 0);
    p->SetEntry(1, 255, 0, 0);
    p->SetEntry(2, 255, 255, 255);
    p->SetEntry(3, 0, 0, 255);
    return p;
}
} // namespace

TEST(ModeChanger, EveryPairOfModes)
{
    auto palette = TestPalette();
    int made = 0, changing = 0;
    for (int s = 0; s < ColourModeCount; ++s) {
        for (int d = 0; d < ColourModeCount; ++d) {
            std::unique_ptr<GQXModeChanger> changer(
                CreateModeChanger(s, palette.get(), d, palette.get(), DitherThreshold));
            ASSERT_EQ(changer != nullptr, HasConverter(s, d)) << s << " -> " << d;
            if (!changer)
                continue;
            ++made;
            Sample in = SampleOf(s);
            Bytes src = in.pixel;
            // Padding to four bytes fills the source stride of 4 passed to Convert; the 0xEE bytes
            // of the destination reveal whether anything was written.
            src.resize(4, 0);
            Bytes dst(4, 0xEE);
            ASSERT_TRUE(changer->Convert(src.data(), dst.data(), 1, 1, 0, 0, 4, 4, in.step, SampleOf(d).step));
            std::optional<Bytes> expected = Expected(s, d);
            if (!expected) {
                EXPECT_EQ(dst, Bytes(4, 0xEE)) << s << " -> " << d << " must leave the destination alone";
                continue;
            }
            changing += s != d || s == ModeIndexed; // Indexed to Indexed re-dithers
            Bytes got(dst.begin(), dst.begin() + expected->size());
            EXPECT_EQ(got, *expected) << s << " -> " << d;
        }
    }
    EXPECT_EQ(made, 105);
    // Expected lists 25 pairs of different modes, and Indexed to itself makes 26. The totals catch
    // a pair that drops out of the loop unnoticed.
    EXPECT_EQ(changing, 26);
}

TEST(ModeChanger, ModesOutsideTheRangeAndYccToDitheredTargets)
{
    auto palette = TestPalette();
    // With 11 modes, 11 is the first number past the end; it is tried as source and as
    // destination.
    EXPECT_EQ(CreateModeChanger(11, nullptr, ModeRGB, nullptr, 0), nullptr);
    EXPECT_EQ(CreateModeChanger(ModeRGB, nullptr, 11, nullptr, 0), nullptr);
    EXPECT_EQ(CreateModeChanger(-1, nullptr, ModeRGB, nullptr, 0), nullptr);
    // A converter that cannot be made leaves no ditherer behind (the
    // sanitizer's leak check would say otherwise).
    EXPECT_EQ(CreateModeChanger(ModeYCC, nullptr, ModeBilevel, nullptr, DitherDiffusion), nullptr);
    EXPECT_EQ(CreateModeChanger(ModeYCC, nullptr, ModeIndexed, palette.get(), DitherDiffusion), nullptr);
}

TEST(ModeChanger, IdentityCopies)
{
    std::unique_ptr<GQXModeChanger> copy(CreateModeChanger(ModeRGB, nullptr, ModeRGB, nullptr, 0));
    uint8_t rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t out[12] = {};
    EXPECT_TRUE(copy->Convert(rows, out, 0, 2, 0, 0, 6, 6, 3, 3));
    EXPECT_EQ(out[0], 0); // no rows: nothing
    EXPECT_TRUE(copy->Convert(rows, out, 2, 2, 0, 0, 6, 6, 3, 3));
    EXPECT_EQ(0, std::memcmp(rows, out, 12));
    // Bilevel to Bilevel with error diffusion keeps its ditherer unused.
    std::unique_ptr<GQXModeChanger> bits(CreateModeChanger(ModeBilevel, nullptr, ModeBilevel, nullptr, 2));
    // The width counts pixels, so 8 pixels are this one packed byte.
    uint8_t packed = 0xA5, copied = 0;
    EXPECT_TRUE(bits->Convert(&packed, &copied, 1, 8, 0, 0, 1, 1, 1, 1));
    EXPECT_EQ(copied, 0xA5);
}

TEST(ModeChanger, OutOfMemoryWritesNothing)
{
    auto palette = TestPalette();
    std::unique_ptr<GQXModeChanger> gray(CreateModeChanger(ModeIndexed, palette.get(), ModeGray, nullptr, 0));
    uint8_t index = 1, out = 0xEE;
    // The setting outlasts the call, so it is taken back with -1 after the conversion; otherwise
    // the later conversions would fail too.
    platform::FailAllocationsAfter(0);
    EXPECT_FALSE(gray->Convert(&index, &out, 1, 1, 0, 0, 1, 1, 1, 1));
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(out, 0xEE);
    // The scratch band is kept and grows only for a larger band.
    EXPECT_TRUE(gray->Convert(&index, &out, 1, 1, 0, 0, 1, 1, 1, 1));
    EXPECT_EQ(out, 76);
    // This passes while allocations fail because the call before it, of the same size, left its
    // band in the changer. The order of the two calls matters.
    platform::FailAllocationsAfter(0);
    EXPECT_TRUE(gray->Convert(&index, &out, 1, 1, 0, 0, 1, 1, 1, 1));
    platform::FailAllocationsAfter(-1);

    // Without memory for the palette's inverse map a conversion to Indexed fails.
    auto target = TestPalette();
    std::unique_ptr<GQXModeChanger> indexed(CreateModeChanger(ModeRGB, nullptr, ModeIndexed, target.get(), 2));
    uint8_t rgb[3] = {255, 0, 0};
    // The target palette is a fresh one, so no inverse map can be left from an earlier conversion.
    platform::FailAllocationsAfter(0);
    EXPECT_FALSE(indexed->Convert(rgb, &out, 1, 1, 0, 0, 3, 1, 3, 1));
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(out, 76);
}

TEST(ColourKernels, ExactValues)
{
    auto convert = [](void (*routine)(const RowSpan&), Bytes in) {
        Bytes out(3);
        routine(RowSpan{in.data(), out.data(), 1, 1, 3, 3, 3, 3});
        return out;
    };
    auto gray = [](Bytes in) {
        uint8_t out = 0;
        // The span lists source, destination, rows, pixels per row, then the two strides and the
        // two pixel steps, source first in each.
        ConvertRowsRGBToGray(RowSpan{in.data(), &out, 1, 1, 3, 1, 3, 1});
        return int(out);
    };
    // The three primaries add up to 76 + 149 + 28 = 253 but white must be 255, so fractions may be
    // dropped from the weighted sum and not from each channel.
    EXPECT_EQ(gray({255, 255, 255}), 255);
    EXPECT_EQ(gray({255, 0, 0}), 76);
    EXPECT_EQ(gray({0, 255, 0}), 149);
    EXPECT_EQ(gray({0, 0, 255}), 28);

    // Hue takes 42 steps per sixth of the circle, 252 in all: yellow 42, green 84, blue 168. Red
    // with blue 128 lies 42 * 128 / 255 = 21 below the wrap, so 231; with blue 1 the step is 0 and
    // the hue stays 0, not 252. Greys have no hue and give 0.
    struct {
        Bytes rgb, hsv;
    } hsv[] = {{{255, 0, 0}, {0, 255, 255}},   {{255, 255, 0}, {42, 255, 255}}, {{0, 255, 0}, {84, 255, 255}},
               {{0, 0, 255}, {168, 255, 255}}, {{255, 0, 128}, {231, 255, 255}}, {{255, 0, 1}, {0, 255, 255}},
               {{0, 0, 0}, {0, 0, 0}},         {{90, 90, 90}, {0, 0, 90}}};
    for (auto& c : hsv)
        EXPECT_EQ(convert(ConvertRowsRGBToHSV, c.rgb), c.hsv) << int(c.rgb[0]) << "," << int(c.rgb[2]);
    EXPECT_EQ(convert(ConvertRowsHSVToRGB, {0, 255, 255}), (Bytes{255, 0, 0}));
    // Hue 255 is 3 steps past the full circle of 252 and reads as hue 3, so green is 3 * 255 / 42
    // = 18.
    EXPECT_EQ(convert(ConvertRowsHSVToRGB, {255, 255, 255}), (Bytes{255, 18, 0}));

    EXPECT_EQ(convert(ConvertRowsRGBToYCC, {0, 0, 0}), (Bytes{0, 128, 128}));
    EXPECT_EQ(convert(ConvertRowsRGBToYCC, {255, 255, 255}), (Bytes{255, 128, 128}));
    EXPECT_EQ(convert(ConvertRowsRGBToYCC, {255, 0, 0}), (Bytes{76, 85, 255}));
    EXPECT_EQ(convert(ConvertRowsYCCToRGB, {76, 85, 255}), (Bytes{254, 0, 0}));
    EXPECT_EQ(convert(ConvertRowsYCCToRGB, {255, 128, 128}), (Bytes{255, 255, 255}));
}

TEST(ColourKernels, HsvRoundTripStaysWithinThree)
{
    int worst = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 13) {
                uint8_t px[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
                uint8_t back[3];
                // Source and destination are the same pixel, so the kernel has to read its three
                // channels before it writes the first.
                RowSpan there{px, px, 1, 1, 3, 3, 3, 3};
                ConvertRowsRGBToHSV(there);
                ConvertRowsHSVToRGB(RowSpan{px, back, 1, 1, 3, 3, 3, 3});
                worst = std::max({worst, std::abs(back[0] - r), std::abs(back[1] - g), std::abs(back[2] - b)});
            }
    // One hue step covers 255 / 42, about 6 levels of a channel, and half a step is about 3.
    EXPECT_LE(worst, 3);
}

TEST(ColourKernels, PackingAndInPlaceOrder)
{
    uint8_t gray[10] = {255, 0, 129, 128, 200, 0, 0, 0, 255, 255};
    // Starting from set bits shows that packing also clears the unused ones.
    uint8_t packed[2] = {0xFF, 0xFF};
    PackBilevelRows(RowSpan{gray, packed, 1, 10, 10, 2, 1, 1});
    // The first pixel goes to the highest bit. 129 gives a 1 and 128 a 0, so the cut lies between
    // them.
    EXPECT_EQ(packed[0], 0b10101000);
    EXPECT_EQ(packed[1], 0b11000000); // the six low bits are 0
    uint8_t unpacked[10];
    UnpackBilevelRows(RowSpan{packed, unpacked, 1, 10, 2, 10, 1, 1});
    EXPECT_EQ(unpacked[2], 255);
    EXPECT_EQ(unpacked[3], 0);

    // Indexed to BGR writes B, G, R.
    auto palette = TestPalette();
    std::unique_ptr<GQXModeChanger> bgr(CreateModeChanger(ModeIndexed, palette.get(), ModeBGR, nullptr, 0));
    uint8_t index = 1, out[3];
    bgr->Convert(&index, out, 1, 1, 0, 0, 1, 3, 1, 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0, 0, 255}));
}
