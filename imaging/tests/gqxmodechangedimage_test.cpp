/*
 * Checks a view that shows a source image in another colour mode, converting pixels on each read
 * and converting them back on each write. Attach picks the converters from the source's mode, the
 * wanted mode, the palette and the dither, and refuses pairs it cannot serve. After that ReadAll
 * and WriteAll work in the view's mode, while the source keeps its own. Mask bytes travel beside
 * the colours unconverted. Some tests make allocations fail, to show that a conversion without its
 * tables reports an error and that a later try works.
 */
#include "gqpalette.h"
#include "gqxmemoryimage.h"
#include "gqxmodechangedimage.h"
#include "imagetestutil.h"
#include "maskedstore.h"
#include "standardpalette.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zvtest;

TEST(ModeChangedImage, ReadsAndWritesInAnotherMode)
{
    GQXMemoryImage rgb;
    ASSERT_EQ(rgb.Create(ModeRGB, 2, 1, nullptr), ImageOk);
    WriteAll(rgb, {255, 0, 0, 0, 0, 255}, 3);
    GQXModeChangedImage gray;
    ASSERT_EQ(gray.Attach(&rgb, ModeGray, nullptr, DitherThreshold), ImageOk);
    EXPECT_EQ(gray.Mode(), ModeGray);
    EXPECT_EQ(gray.ChannelFlags(), ChannelsGray);
    // Red and blue have the same strength but different weights in gray, 76 against 28, so a plain
    // average would fail here.
    EXPECT_EQ(ReadAll(gray, ChannelsGray, 1), (Bytes{76, 28}));
    WriteAll(gray, {100, 7}, 1);
    // The gray written to the view has reached the RGB source with its three channels equal; the
    // colour it replaced is gone.
    EXPECT_EQ(ReadAll(rgb, ChannelsRGB, 3), (Bytes{100, 100, 100, 7, 7, 7}));

    // The same mode needs no converters: reads go straight through.
    GQXModeChangedImage same;
    ASSERT_EQ(same.Attach(&rgb, ModeRGB, nullptr, DitherThreshold), ImageOk);
    EXPECT_EQ(ReadAll(same, ChannelsRGB, 3), (Bytes{100, 100, 100, 7, 7, 7}));
}

TEST(ModeChangedImage, IndexedViewsAndPalettes)
{
    std::unique_ptr<GQPalette> standard(MakeStandardPalette());
    GQXMemoryImage indexed;
    ASSERT_EQ(indexed.Create(ModeIndexed, 2, 1, standard.get()), ImageOk);
    // In the standard palette 215 is white and 0 black, as the RGB view below confirms.
    WriteAll(indexed, {215, 0}, 1);

    // An equal palette: the indices come through unchanged.
    GQXModeChangedImage equal;
    ASSERT_EQ(equal.Attach(&indexed, ModeIndexed, standard.get(), DitherThreshold), ImageOk);
    EXPECT_EQ(ReadAll(equal, ChannelsGray, 1), (Bytes{215, 0}));

    // A palette that differs in one colour: re-mapped to the nearest colours.
    GQPalette two(2);
    // The light colour is entry 0 and black entry 1, the reverse of the standard order. White 215
    // is nearest to (250, 250, 250), so the indices must come out as 0, 1.
    two.SetEntry(0, 250, 250, 250);
    two.SetEntry(1, 0, 0, 0);
    GQXModeChangedImage other;
    ASSERT_EQ(other.Attach(&indexed, ModeIndexed, &two, DitherThreshold), ImageOk);
    EXPECT_EQ(ReadAll(other, ChannelsGray, 1), (Bytes{0, 1}));
    // The view answers with the palette asked for, not the source's.
    EXPECT_EQ(other.Palette()->Count(), 2);

    GQXModeChangedImage rgb;
    ASSERT_EQ(rgb.Attach(&indexed, ModeRGB, nullptr, DitherThreshold), ImageOk);
    EXPECT_EQ(ReadAll(rgb, ChannelsRGB, 3), (Bytes{255, 255, 255, 0, 0, 0}));
}

TEST(ModeChangedImage, RefusedAttachments)
{
    GQXMemoryImage rgb;
    ASSERT_EQ(rgb.Create(ModeRGB, 2, 1, nullptr), ImageOk);
    GQXModeChangedImage noPalette;
    // Two kinds of refusal are told apart: a missing palette is latched and must be fetched with
    // TakeLastError, while a pair of modes without a converter is returned directly. Both leave no
    // source attached.
    EXPECT_EQ(noPalette.Attach(&rgb, ModeIndexed, nullptr, 0), ImageErrorLatched);
    EXPECT_EQ(noPalette.TakeLastError(), ImageBadArgument);
    EXPECT_EQ(noPalette.Source(), nullptr);

    GQXMemoryImage ycc;
    ASSERT_EQ(ycc.Create(ModeYCC, 2, 1, nullptr), ImageOk);
    GQXModeChangedImage gray;
    EXPECT_EQ(gray.Attach(&ycc, ModeGray, nullptr, 0), ImageNoMemory);
    EXPECT_EQ(gray.Source(), nullptr);
}

TEST(ModeChangedImage, MaskPlaneTravelsFirstInEachPixel)
{
    zvtest::MaskedStore gray(2, 1, 0, ModeGray);
    gray.Pixel(0, 0)[0] = 40;
    gray.Pixel(1, 0)[0] = 90;
    gray.Mask(0, 0) = 255;
    gray.Mask(1, 0) = 3;
    GQXModeChangedImage rgb;
    ASSERT_EQ(rgb.Attach(&gray, ModeRGB, nullptr, 0), ImageOk);
    EXPECT_EQ(rgb.ChannelFlags(), ChannelsRGB | ChannelMaskPlane);
    // Four bytes a pixel with the mask in front: gray 40 with mask 255 reads as 255, 40, 40, 40.
    EXPECT_EQ(ReadAll(rgb, ChannelsRGB | ChannelMaskPlane, 4), (Bytes{255, 40, 40, 40, 3, 90, 90, 90}));

    // Mask bytes 9 and 8 must pass as they are, while the equal triples 60 and 20 go back to
    // single gray bytes. Two pixels of four bytes make the stride of 8.
    Bytes in = {9, 60, 60, 60, 8, 20, 20, 20};
    GQRect all = rgb.Bounds();
    ASSERT_EQ(rgb.WriteRect(in.data(), 8, &all, ChannelsRGB | ChannelMaskPlane, 1, 0), ImageOk);
    EXPECT_EQ(gray.Pixel(0, 0)[0], 60);
    EXPECT_EQ(gray.Mask(1, 0), 8);
}

TEST(ModeChangedImage, BilevelThroughGray)
{
    GQXMemoryImage bits;
    ASSERT_EQ(bits.Create(ModeBilevel, 10, 1, nullptr), ImageOk);
    // The top bit is the leftmost pixel, so these bytes set pixels 0, 2 and 9. Ten pixels need two
    // bytes, and just the top two bits of the second belong to the image.
    uint8_t packed[2] = {0b10100000, 0b01000000};
    GQRect all = bits.Bounds();
    ASSERT_EQ(bits.WriteRect(packed, 2, &all, ChannelsGray, 1, 0), ImageOk);
    GQXModeChangedImage gray;
    ASSERT_EQ(gray.Attach(&bits, ModeGray, nullptr, DitherThreshold), ImageOk);
    EXPECT_EQ(ReadAll(gray, ChannelsGray, 1), (Bytes{255, 0, 255, 0, 0, 0, 0, 0, 0, 255}));
    // Gray back into bits through the threshold dither: 128 and above are white.
    WriteAll(gray, {200, 200, 0, 0, 0, 0, 0, 0, 127, 128}, 1);
    uint8_t out[2] = {};
    ASSERT_EQ(bits.ReadRect(out, 2, &all, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(out[0], 0b11000000);
    // The mask leaves out the six bits past pixel 9. Pixel 8 was 127 and stays clear, pixel 9 was
    // 128 and is set.
    EXPECT_EQ(out[1] & 0xC0, 0b01000000);
}

TEST(ModeChangedImage, NoInverseMapIsNoSuccess)
{
    GQXMemoryImage rgb;
    ASSERT_EQ(rgb.Create(ModeRGB, 2, 1, nullptr), ImageOk);
    GQPalette palette(2);
    palette.SetEntry(1, 255, 255, 255);
    GQXModeChangedImage indexed;
    ASSERT_EQ(indexed.Attach(&rgb, ModeIndexed, &palette, DitherDiffusion), ImageOk);
    // The filler 0xEE is no index of a two-colour palette, so the check after the failed read
    // shows that no output was written.
    Bytes out(2, 0xEE);
    GQRect all = indexed.Bounds();
    platform::FailAllocationsAfter(1); // the work rows, not the inverse map
    EXPECT_EQ(indexed.ReadRect(out.data(), 2, &all, ChannelsGray, 1), ImageNoMemory);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(out, (Bytes{0xEE, 0xEE}));
    // The failure does not stick: with memory back, the same view builds the map and reads. The
    // source was never written and reads as white, which is entry 1; an exact match leaves no
    // error to spread.
    EXPECT_EQ(ReadAll(indexed, ChannelsGray, 1), (Bytes{1, 1}));

    // A colour fill of an Indexed image needs the map to find its index.
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeIndexed, 2, 1, &palette), ImageOk);
    const uint8_t white[3] = {255, 255, 255};
    // The first allocation the fill asks for is refused, so it must answer ImageNoMemory instead
    // of storing an index it could not look up. The same call then succeeds once memory is back.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(image.FillRectColor(white, &all, ChannelsGray, 0), ImageNoMemory);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(image.FillRectColor(white, &all, ChannelsGray, 0), ImageOk);
    EXPECT_EQ(ReadAll(image, ChannelsGray, 1), (Bytes{1, 1}));
}
