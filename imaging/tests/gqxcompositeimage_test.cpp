/*
 * Checks how a composite view lays an overlay over a base image as pixels are read, mixing or
 * choosing by the overlay's mask bytes. Attach ties the two images together at a point in base
 * coordinates, and ReadRect then answers in the base's size and mode. The last argument of Attach
 * picks the rule: -1 mixes by mask weight, while 127 takes whole overlay pixels where the mask is
 * above it. The images are locals handed over by address, so they must outlive the view's use of
 * them. Expected pixels are worked out separately and compared with what ReadAll returns.
 */
#include "gqpalette.h"
#include "gqxcompositeimage.h"
#include "gqxmemoryimage.h"
#include "gqxmodechanger.h"
#include "imagetestutil.h"
#include "maskedstore.h"
#include "standardpalette.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zvtest;

namespace {
void MakeRGB(GQXMemoryImage& image, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // Create comes first because WriteAll needs pixels to write to; a failed ASSERT_EQ leaves only
    // this helper, not the calling test.
    ASSERT_EQ(image.Create(ModeRGB, int16_t(w), int16_t(h), nullptr), ImageOk);
    Bytes px;
    for (int i = 0; i < w * h; ++i)
        px.insert(px.end(), {r, g, b});
    WriteAll(image, px, 3);
}

// Expects rows packed without padding, three bytes a pixel. At width 30, pixel (10, 10) starts at
// byte (10 * 30 + 10) * 3 = 930.
Bytes PixelAt(const Bytes& rgb, int width, int x, int y)
{
    return Bytes(rgb.begin() + (y * width + x) * 3, rgb.begin() + (y * width + x) * 3 + 3);
}
} // namespace

TEST(CompositeImage, OverlayWithoutMaskCoversItsRectangleOnly)
{
    GQXMemoryImage base, overlay;
    MakeRGB(base, 30, 25, 1, 2, 3);
    MakeRGB(overlay, 6, 4, 9, 8, 7);
    GQXCompositeImage view;
    GQPoint at{10, 10};
    ASSERT_EQ(view.Attach(&base, &overlay, &at, -1), ImageOk);
    EXPECT_EQ(view.Width(), 30);
    Bytes got = ReadAll(view, ChannelsRGB, 3);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 30; ++x) {
            // Right and bottom edges are exclusive: a 6 x 4 overlay at (10, 10) covers columns 10
            // to 15 and rows 10 to 13.
            const bool inside = x >= 10 && x < 16 && y >= 10 && y < 14;
            ASSERT_EQ(PixelAt(got, 30, x, y), inside ? (Bytes{9, 8, 7}) : (Bytes{1, 2, 3})) << x << "," << y;
        }
    // A read that misses the overlay is exactly the base's.
    Bytes part(5 * 3);
    GQRect r = R(0, 0, 5, 1);
    ASSERT_EQ(view.ReadRect(part.data(), 15, &r, ChannelsRGB, 1), ImageOk);
    EXPECT_EQ(part, Bytes({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    // The view is read-only: a write fails with the detail latched and
    // nothing reaches the base.
    Bytes px(4 * 3, 1);
    GQRect written = R(0, 0, 4, 1);
    EXPECT_EQ(view.WriteRect(px.data(), 12, &written, ChannelsRGB, 1, 0), ImageErrorLatched);
    EXPECT_EQ(view.TakeLastError(), ImageNoMemory);
    EXPECT_EQ(PixelAt(ReadAll(base, ChannelsRGB, 3), 30, 0, 0), (Bytes{1, 2, 3}));
}

TEST(CompositeImage, MaskBytesMixOverlayAndBase)
{
    GQXMemoryImage base;
    // The three channels start at 0, 100 and 200 under an overlay of 200, so one mask byte is
    // checked against three differences; the last channel must stay 200 for each mask.
    MakeRGB(base, 4, 1, 0, 100, 200);
    MaskedStore overlay(4, 1, 200);
    const uint8_t masks[4] = {0, 255, 128, 64};
    for (int x = 0; x < 4; ++x)
        overlay.Mask(x, 0) = masks[x];
    GQXCompositeImage view;
    GQPoint at{0, 0};
    ASSERT_EQ(view.Attach(&base, &overlay, &at, -1), ImageOk);
    Bytes got = ReadAll(view, ChannelsRGB, 3);
    // Adding m >> 7 stretches 0..255 to 0..256, so mask 255 gives the overlay exactly and the
    // shift by 8 loses nothing there. Mask 128 weighs 129: 200 over 100 gives (200 * 129 + 100 *
    // 127) >> 8 = 150.
    auto mix = [](int over, int under, int m) { return uint8_t((over * (m + (m >> 7)) + under * (256 - m - (m >> 7))) >> 8); };
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(got, 4, x, 0), (Bytes{mix(200, 0, masks[x]), mix(200, 100, masks[x]), mix(200, 200, masks[x])}))
            << x;
}

// Indices are names of colours and cannot be averaged, so an indexed base either takes a whole
// overlay pixel or mixes in RGB and looks up an index again.
TEST(CompositeImage, IndexedBaseTakesWholeOverlayPixelsAboveTheThreshold)
{
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    GQXMemoryImage base;
    ASSERT_EQ(base.Create(ModeIndexed, 6, 1, palette.get()), ImageOk);
    const uint8_t red = uint8_t(StandardCubeIndex(5, 0, 0));
    const uint8_t green = uint8_t(StandardCubeIndex(0, 5, 0));
    WriteAll(base, Bytes(6, red), 1);
    MaskedStore overlay(6, 1, 0);
    const uint8_t masks[6] = {0, 127, 128, 255, 64, 200};
    for (int x = 0; x < 6; ++x) {
        // The store was filled with 0, so setting the middle channel alone makes pure green.
        overlay.Pixel(x, 0)[1] = 255;
        overlay.Mask(x, 0) = masks[x];
    }
    GQPoint at{0, 0};
    GQXCompositeImage threshold;
    // The comparison is strict: mask 127 keeps the red base and 128 takes the green overlay.
    ASSERT_EQ(threshold.Attach(&base, &overlay, &at, 127), ImageOk);
    EXPECT_EQ(ReadAll(threshold, ChannelsGray, 1), (Bytes{red, red, green, green, red, green}));

    // Threshold -1: mixed in RGB, then the nearest palette colour.
    GQXCompositeImage mixed;
    ASSERT_EQ(mixed.Attach(&base, &overlay, &at, -1), ImageOk);
    Bytes got = ReadAll(mixed, ChannelsGray, 1);
    std::unique_ptr<GQXModeChanger> toIndex(CreateModeChanger(ModeRGB, nullptr, ModeIndexed, palette.get(), 0));
    for (int x = 0; x < 6; ++x) {
        const int m = masks[x], w = m + (m >> 7);
        // Red fades as green grows. Mask 128 gives w = 129, so red is (255 * 127) >> 8 = 126 and
        // green (255 * 129) >> 8 = 128.
        uint8_t rgb[3] = {uint8_t((255 * (256 - w)) >> 8), uint8_t((255 * w) >> 8), 0};
        uint8_t expected = 0;
        ASSERT_TRUE(toIndex->Convert(rgb, &expected, 1, 1, 0, 0, 3, 1, 3, 1));
        EXPECT_EQ(got[x], expected) << x;
    }
    // The two ends are checked without the converter: weights 0 and 256 leave 255 whole, so the
    // exact palette colours must come back.
    EXPECT_EQ(got[0], red);
    EXPECT_EQ(got[3], green);
}

TEST(CompositeImage, GrayOverlayIsReadInTheBasesMode)
{
    GQXMemoryImage base, overlay;
    MakeRGB(base, 3, 1, 1, 2, 3);
    ASSERT_EQ(overlay.Create(ModeGray, 1, 1, nullptr), ImageOk);
    // The single gray byte 90 must widen to 90, 90, 90 to fit the RGB base, and only pixel 1 may
    // change.
    WriteAll(overlay, Bytes{90}, 1);
    GQXCompositeImage view;
    GQPoint at{1, 0};
    ASSERT_EQ(view.Attach(&base, &overlay, &at, -1), ImageOk);
    EXPECT_EQ(ReadAll(view, ChannelsRGB, 3), (Bytes{1, 2, 3, 90, 90, 90, 1, 2, 3}));
}

TEST(CompositeImage, BilevelBaseTakesOverlayBitsWhereTheMaskBitIsSet)
{
    GQXMemoryImage base;
    ASSERT_EQ(base.Create(ModeBilevel, 16, 1, nullptr), ImageOk);
    GQRect all = base.Bounds();
    // A base of zero bits means that each set bit read later came from the overlay.
    ASSERT_EQ(base.FillRectValue(0, &all, ChannelsGray, 0), ImageOk);
    MaskedStore overlay(4, 1, 255, ModeGray);
    const uint8_t masks[4] = {0, 127, 128, 255};
    for (int x = 0; x < 4; ++x)
        overlay.Mask(x, 0) = masks[x];
    // The overlay is seen as Bilevel, its mask too: bits set from 128 on.
    GQXCompositeImage view;
    // Starting at 5, the overlay covers pixels 5 to 8 and so crosses a byte boundary. Masks 128
    // and 255 fall on pixels 7 and 8, the last bit of one byte and the first of the next.
    GQPoint at{5, 0};
    ASSERT_EQ(view.Attach(&base, &overlay, &at, -1), ImageOk);
    // The filler has bits set in both bytes, so a read that leaves base bits unwritten shows up.
    uint8_t row[2] = {0xAA, 0xAA};
    ASSERT_EQ(view.ReadRect(row, 2, &all, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(row[0], 0b00000001); // pixel 7
    EXPECT_EQ(row[1], 0b10000000); // pixel 8
}

TEST(CompositeImage, AFailedAttachLeavesNothingAttached)
{
    GQXMemoryImage base, overlay, ycc;
    MakeRGB(base, 2, 2, 5, 5, 5);
    MakeRGB(overlay, 1, 1, 6, 6, 6);
    ASSERT_EQ(ycc.Create(ModeYCC, 1, 1, nullptr), ImageOk);
    GQXMemoryImage gray;
    ASSERT_EQ(gray.Create(ModeGray, 2, 2, nullptr), ImageOk);
    GQXCompositeImage view;
    GQPoint at{0, 0};
    // A good attachment comes first, so the failing one has to drop a source that was really held.
    ASSERT_EQ(view.Attach(&base, &overlay, &at, -1), ImageOk);
    // YCC has no converter to Gray: the held view cannot attach.
    EXPECT_NE(view.Attach(&gray, &ycc, &at, -1), ImageOk);
    EXPECT_EQ(view.Source(), nullptr);

    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    GQXMemoryImage indexed;
    ASSERT_EQ(indexed.Create(ModeIndexed, 2, 2, palette.get()), ImageOk);
    // Each round lets one more allocation through, so Attach fails at a later step each time,
    // until it succeeds and the loop ends.
    for (long budget = 0; budget < 8; ++budget) {
        platform::FailAllocationsAfter(budget);
        const int result = view.Attach(&indexed, &overlay, &at, -1);
        // Switched off before the result is looked at, so the failure setting does not reach
        // beyond Attach.
        platform::FailAllocationsAfter(-1);
        if (result == ImageOk)
            break;
        EXPECT_EQ(view.Source(), nullptr) << budget;
    }
}
