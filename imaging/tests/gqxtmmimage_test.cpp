/*
 * Checks the tile-backed image through the interface it shares with other images: channel
 * requests, fills, the selection mask, clones and copies. The fixture starts the tile manager,
 * which the images draw their memory from, so it has to run before an image is created. Colours
 * and the mask are planes of one image, and a channel mask picks which of them a call touches:
 * 0x80 is the mask, the low bits are the colours. Changes to the mask also affect the remembered
 * selection bounds and the selection tag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gqpalette.h"
#include "gqxmemoryimage.h"
#include "gqxtmmimage.h"
#include "pixeltables.h"
#include "tmmglue.h"
#include "tmmimages.h"
#include "tmmtesting.h"

#include "platform/system/memory.h"

using namespace tmmtest;

namespace {

// Each test gets a fresh fixture, and its images are locals of the test body, so they are
// destroyed before the stop member is. The start is in SetUp because ASSERT cannot be used in a
// constructor.
struct TmmImage : ::testing::Test {
    Stopper stop;
    void SetUp() override { ASSERT_EQ(Start(3072), 0); }
};

// The casts are needed because braces refuse to narrow an int to int16_t. Right and bottom are
// exclusive.
GQRect Rect(int l, int t, int r, int b) { return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

// Reads a rectangle into packed rows, allowing a whole byte per channel, so the bilevel tests call
// ReadRect themselves. A failure does not stop the test: the result goes out through the pointer
// if there is one, and the bytes come back in either case.
std::vector<uint8_t> Read(GQXImage& image, GQRect rect, ChannelMask mask, int* result = nullptr)
{
    std::vector<uint8_t> out(std::size_t(rect.Width()) * rect.Height() * ChannelCount(mask));
    int r = image.ReadRect(out.data(), rect.Width() * ChannelCount(mask), &rect, mask, 1);
    if (result)
        *result = r;
    return out;
}

} // namespace

TEST_F(TmmImage, NewImageReadsWhiteAndIsWhollySelected)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, 300, 200, nullptr), ImageOk);
    EXPECT_EQ(image.ChannelFlags(), 0x87u);
    EXPECT_EQ(Read(image, Rect(250, 150, 300, 200), 0x87), std::vector<uint8_t>(50 * 50 * 4, 255));
    GQRect bounds;
    image.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(image.Bounds()));
    EXPECT_EQ(image.GetSelectionTag(), 1u);
}

TEST_F(TmmImage, RecreatingForgetsTheOldSelection)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, 300, 200, nullptr), ImageOk);
    // Clearing a patch inside the mask leaves the bounds at the full image but takes the tag to 0.
    // Asking for the bounds here gives the image an old answer that the second Create must drop.
    GQRect part = Rect(20, 30, 121, 61);
    ASSERT_EQ(image.FillRectValue(0, &part, 0x80, 0), ImageOk);
    image.SetSelectionActive(true);
    GQRect bounds;
    image.GetSelectionBounds(&bounds);
    ASSERT_EQ(image.GetSelectionTag(), 0u);

    ASSERT_EQ(image.Create(ModeGray, 40, 30, nullptr), ImageOk);
    EXPECT_FALSE(image.IsSelectionActive());
    EXPECT_FALSE(image.IsSelectionBoundsSet());
    GQPoint inside{25, 20};
    // The new mask is fully set, yet the point does not count as selected, because the selection
    // is not active.
    EXPECT_FALSE(image.IsPointSelected(&inside));
    image.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(image.Bounds()));
    EXPECT_EQ(image.GetSelectionTag(), 1u);
}

TEST_F(TmmImage, RequestsNameChannelsOrWholePixels)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, 300, 200, nullptr), ImageOk);
    std::vector<uint8_t> pixels{9, 1, 2, 3, 8, 4, 5, 6};  // mask first, then R, G, B
    GQRect two = Rect(140, 120, 142, 121);
    ASSERT_EQ(image.WriteRect(pixels.data(), 8, &two, 0x87, 1, 0), ImageOk);
    // A single channel comes back without its neighbours: 0x02 picks the second colour, 2 and 5
    // from the eight bytes written.
    EXPECT_EQ(Read(image, two, 0x02), (std::vector<uint8_t>{2, 5}));
    EXPECT_EQ(Read(image, two, 0x07), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Read(image, two, 0x87), pixels);
    EXPECT_EQ(Read(image, two, 0x80), (std::vector<uint8_t>{9, 8}));
    int result = 0;
    // Two of the three colours are neither one channel nor a whole pixel, so the request is
    // refused. The image gives the same result for this and for an absent plane; TmmLastError
    // tells them apart.
    Read(image, two, 0x03, &result);
    EXPECT_EQ(result, ImageTileMemoryError);
    EXPECT_EQ(TmmLastError(), kTmmChannelMismatch);
    Read(image, two, 0x10, &result);  // a plane it does not have
    EXPECT_EQ(result, ImageTileMemoryError);
    EXPECT_EQ(TmmLastError(), kTmmBadHandle);
}

TEST_F(TmmImage, RowsWithAWiderStrideLandInPlace)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeGray, 40, 30, nullptr), ImageOk);
    // The rectangle is 10 wide in rows of 16, which leaves 6 filler bytes per row. The pixel
    // values stop at 29, so comparing whole blocks also shows any filler byte that the read has
    // overwritten.
    std::vector<uint8_t> block(16 * 3, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            block[y * 16 + x] = uint8_t(y * 10 + x);
    GQRect rect = Rect(5, 5, 15, 8);
    ASSERT_EQ(image.WriteRect(block.data(), 16, &rect, 0x01, 1, 0), ImageOk);
    std::vector<uint8_t> back(16 * 3, 0xEE);
    ASSERT_EQ(image.ReadRect(back.data(), 16, &rect, 0x01, 1), ImageOk);
    EXPECT_EQ(back, block);
}

TEST_F(TmmImage, BilevelRowsTravelPackedFromTheFirstBit)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeBilevel, 10, 4, nullptr), ImageOk);
    EXPECT_EQ(image.ChannelFlags(), 0x81u);
    GQRect rect = Rect(3, 1, 10, 3);
    // The first pixel is the high bit. Seven pixels leave the lowest bit of each byte over, and it
    // is 0 in both values, so they come back unchanged.
    uint8_t bits[2] = {0xA6, 0x5A};  // 7 bits each: 1010011, 0101101
    ASSERT_EQ(image.WriteRect(bits, 1, &rect, 0x01, 1, 0), ImageOk);
    uint8_t back[2] = {};
    ASSERT_EQ(image.ReadRect(back, 1, &rect, 0x01, 1), ImageOk);
    EXPECT_EQ(back[0], 0xA6);
    EXPECT_EQ(back[1], 0x5A);
    uint8_t whole[2] = {};
    GQRect row = Rect(0, 1, 10, 2);
    ASSERT_EQ(image.ReadRect(whole, 2, &row, 0x01, 1), ImageOk);
    EXPECT_EQ(whole[0], 0xF4);  // 111 1010 011, then the cleared rest
    EXPECT_EQ(whole[1], 0xC0);
    GQRect untouched = Rect(0, 0, 10, 1);
    ASSERT_EQ(image.ReadRect(whole, 2, &untouched, 0x01, 1), ImageOk);
    EXPECT_EQ(whole[0], 0xFF);
    EXPECT_EQ(whole[1], 0xC0);
    // Mask and colour cannot be read together from a bilevel image, although each is present.
    EXPECT_EQ(image.ReadRect(whole, 2, &untouched, 0x81, 1), ImageTileMemoryError);
}

TEST_F(TmmImage, MaskFillsKeepTheSelectionBoundsUpToDate)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, 300, 200, nullptr), ImageOk);
    GQRect all = image.Bounds();
    // Clearing the mask drops the remembered bounds, and the next GetSelectionBounds works them
    // out again.
    ASSERT_EQ(image.FillRectValue(0, &all, 0x80, 0), ImageOk);
    EXPECT_FALSE(image.IsSelectionBoundsSet());
    GQRect bounds;
    image.GetSelectionBounds(&bounds);  // an empty mask selects everything
    EXPECT_TRUE(bounds.Equals(all));
    EXPECT_EQ(image.GetSelectionTag(), 0u);

    GQRect part = Rect(20, 30, 121, 61);
    // A half-selected pixel counts towards the bounds, but the tag stays 0 because it stands for a
    // mask that is 255 throughout.
    ASSERT_EQ(image.FillRectValue(128, &part, 0x80, 0), ImageOk);
    image.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(part));
    EXPECT_EQ(image.GetSelectionTag(), 0u);

    // Filling the whole mask with 255 settles the bounds at once, without a call to
    // GetSelectionBounds. The hole cut next makes them unknown again.
    ASSERT_EQ(image.FillRectValue(255, &all, 0x80, 0), ImageOk);
    EXPECT_TRUE(image.IsSelectionBoundsSet());
    EXPECT_EQ(image.GetSelectionTag(), 1u);
    ASSERT_EQ(image.FillRectValue(0, &part, 0x80, 0), ImageOk);
    EXPECT_FALSE(image.IsSelectionBoundsSet());
    EXPECT_EQ(image.GetSelectionTag(), 0u);

    image.SetSelectionActive(true);
    // Column 300 is one past the last, so the point is off the image and counts as unselected.
    GQPoint inside{25, 35}, outside{5, 5}, beyond{300, 5};
    EXPECT_FALSE(image.IsPointSelected(&inside));
    EXPECT_TRUE(image.IsPointSelected(&outside));
    EXPECT_FALSE(image.IsPointSelected(&beyond));
}

TEST_F(TmmImage, BilevelMaskIsABitPlane)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeBilevel, 3000, 300, nullptr), ImageOk);
    // The left edge starts a byte (2040 = 255 * 8), but the right edge falls four bits into byte
    // 257. The bounds are therefore right only if they are found by bit, not by byte.
    GQRect all = image.Bounds(), part = Rect(2040, 100, 2060, 201);
    ASSERT_EQ(image.FillRectValue(0, &all, 0x80, 0), ImageOk);
    ASSERT_EQ(image.FillRectValue(200, &part, 0x80, 0), ImageOk);
    GQRect bounds;
    image.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(part));
    image.SetSelectionActive(true);
    // Column 2059 and row 200 are the last ones inside the rectangle; column 2060 is the first one
    // outside.
    GQPoint in{2059, 200}, out{2060, 200};
    EXPECT_TRUE(image.IsPointSelected(&in));
    EXPECT_FALSE(image.IsPointSelected(&out));
}

TEST_F(TmmImage, ColourFillsAndSelectionWrites)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, 100, 100, nullptr), ImageOk);
    uint8_t colour[3] = {10, 20, 30};
    GQRect rect = Rect(10, 10, 20, 20);
    ASSERT_EQ(image.FillRectColor(colour, &rect, 0x07, 0), ImageOk);
    EXPECT_EQ(Read(image, Rect(19, 19, 21, 20), 0x07), (std::vector<uint8_t>{10, 20, 30, 255, 255, 255}));

    // The mask is changed with a last argument of 0, so that write is not itself filtered. The
    // later fill passes 1 and covers columns 45 to 54, of which the first five are unselected:
    // byte 0 keeps its white and byte 27, the red of column 54, becomes 7.
    GQRect left = Rect(0, 0, 50, 100);  // the left half is not selected
    ASSERT_EQ(image.FillRectValue(0, &left, 0x80, 0), ImageOk);
    image.SetSelectionActive(true);
    GQRect row = Rect(45, 50, 55, 51);
    ASSERT_EQ(image.FillRectValue(7, &row, 0x07, 1), ImageOk);  // through the mask
    auto back = Read(image, row, 0x07);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[3 * 9], 7);
}

TEST_F(TmmImage, ClonesShareUntilWrittenAndStayIndependent)
{
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, 300, 300, nullptr), ImageOk);
    GQRect part = Rect(0, 0, 150, 150);
    ASSERT_EQ(image.FillRectValue(40, &part, 0x07, 0), ImageOk);
    std::unique_ptr<GQXImage> first(image.Clone());
    // Both clones are made before any write, so the dot painted in the first must show up in
    // neither the original nor the second.
    std::unique_ptr<GQXImage> second(image.Clone());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Read(*first, part, 0x87), Read(image, part, 0x87));
    uint8_t colour[3] = {1, 2, 3};
    GQRect dot = Rect(5, 5, 6, 6);
    ASSERT_EQ(first->FillRectColor(colour, &dot, 0x07, 0), ImageOk);
    EXPECT_EQ(Read(image, dot, 0x07), (std::vector<uint8_t>{40, 40, 40}));
    EXPECT_EQ(Read(*second, dot, 0x07), (std::vector<uint8_t>{40, 40, 40}));
    EXPECT_EQ(Read(*first, dot, 0x07), (std::vector<uint8_t>{1, 2, 3}));
    // The second clone has to keep its pixels alive after the original lets go of them.
    image.Release();
    EXPECT_EQ(Read(*second, dot, 0x07), (std::vector<uint8_t>{40, 40, 40}));
}

TEST_F(TmmImage, CopyFromTakesPixelsAndSelection)
{
    GQXMemoryImage memory;
    ASSERT_EQ(memory.Create(ModeRGB, 200, 150, nullptr), ImageOk);
    GQRect dot = Rect(100, 100, 101, 101);
    uint8_t colour[3] = {3, 4, 5};
    ASSERT_EQ(memory.FillRectColor(colour, &dot, 0x07, 0), ImageOk);
    GQXTmmImage first;
    // The target was never created: CopyFrom gives it the size and mode of its source. The mask
    // reads 255, the state of a new image.
    ASSERT_EQ(first.CopyFrom(&memory, nullptr), ImageOk);
    EXPECT_EQ(first.Width(), 200);
    EXPECT_EQ(Read(first, dot, 0x87), (std::vector<uint8_t>{255, 3, 4, 5}));

    GQRect part = Rect(10, 20, 30, 40);
    ASSERT_EQ(first.FillRectValue(0, &part, 0x80, 0), ImageOk);
    first.SetSelectionActive(true);
    GQRect bounds;
    // The fill above made the bounds unknown; asking for them here gives the copy settled bounds
    // to take over.
    first.GetSelectionBounds(&bounds);
    GQXTmmImage second;
    ASSERT_EQ(second.CopyFrom(&first, nullptr), ImageOk);
    EXPECT_TRUE(second.IsSelectionActive());
    EXPECT_TRUE(second.IsSelectionBoundsSet());
    second.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(first.Bounds()));
    EXPECT_EQ(Read(second, Rect(10, 20, 11, 21), 0x80), std::vector<uint8_t>{0});
}

TEST_F(TmmImage, ManagerFailuresBecomeErrorTen)
{
    Stopper restart;
    ASSERT_EQ(TmmStart(0, 48, 0, nullptr, nullptr), ImageOk);  // one tile, no spill file
    GQXTmmImage image;
    // Create succeeds with room for one tile, since untouched areas need none. The first fill uses
    // up that tile; column 300 lies in another one, and without a spill file the first cannot be
    // moved out.
    ASSERT_EQ(image.Create(ModeGray, 512, 10, nullptr), ImageOk);
    GQRect first = Rect(0, 0, 1, 1), second = Rect(300, 0, 301, 1);
    ASSERT_EQ(image.FillRectValue(1, &first, 0x01, 0), ImageOk);
    EXPECT_EQ(image.FillRectValue(1, &second, 0x01, 0), ImageTileMemoryError);
    EXPECT_EQ(TmmLastError(), kTmmNoTileMemory);

    GQXTmmImage empty;
    int result = 0;
    Read(empty, Rect(0, 0, 0, 0), 0x01, &result);
    EXPECT_EQ(result, ImageOk);
    // The folder does not exist, so the start fails, and the path reported afterwards is the one
    // in the cache folder, not the one that was asked for.
    TmmSpillSetup nowhere{zvtest::TestHome() + "missing/TMMSPILL.TMP", 96, 0};
    EXPECT_EQ(TmmStart(0, 3072, 1, &nowhere, nullptr), ImageTileMemoryError);
    EXPECT_EQ(TmmSpillFilePath(), platform::CacheFolder() + "TMMSPILL.TMP");
}

TEST_F(TmmImage, SelectionWritesToBilevelAndIndexedImagesKeepUnselectedPixels)
{
    GQXTmmImage bits;
    ASSERT_EQ(bits.Create(ModeBilevel, 16, 1, nullptr), ImageOk);
    GQRect all = bits.Bounds(), left = Rect(0, 0, 8, 1);
    uint8_t clear[2] = {0, 0};
    ASSERT_EQ(bits.WriteRect(clear, 2, &all, bits.ColourChannels(), 1, 0), ImageOk);
    ASSERT_EQ(bits.FillRectValue(0, &left, ChannelMaskPlane, 0), ImageOk);
    bits.SetSelectionActive(true);
    // The clearing write passed 0 and ignored the mask; this one passes 1. The eight unselected
    // pixels fill exactly one packed byte, so the result is 0x00 followed by 0xFF.
    uint8_t set[2] = {0xFF, 0xFF};
    ASSERT_EQ(bits.WriteRect(set, 2, &all, bits.ColourChannels(), 1, 1), ImageOk);
    std::vector<uint8_t> packed(2);
    ASSERT_EQ(bits.ReadRect(packed.data(), 2, &all, bits.ColourChannels(), 1), ImageOk);
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x00, 0xFF}));

    GQPalette palette(3);
    palette.SetEntry(0, 255, 0, 0);
    palette.SetEntry(1, 0, 0, 255);
    palette.SetEntry(2, 0, 255, 0);
    GQXTmmImage indexed;
    ASSERT_EQ(indexed.Create(ModeIndexed, 4, 1, &palette), ImageOk);
    GQRect row = indexed.Bounds(), firstTwo = Rect(0, 0, 2, 1);
    uint8_t zeros[4] = {0, 0, 0, 0};
    ASSERT_EQ(indexed.WriteRect(zeros, 4, &row, indexed.ColourChannels(), 1, 0), ImageOk);
    ASSERT_EQ(indexed.FillRectValue(0, &firstTwo, ChannelMaskPlane, 0), ImageOk);
    indexed.SetSelectionActive(true);
    // These are palette indexes, so a pixel is either replaced whole or kept: the first 1 and 2
    // are dropped, the second pair is stored.
    uint8_t ink[4] = {1, 2, 1, 2};
    ASSERT_EQ(indexed.WriteRect(ink, 4, &row, indexed.ColourChannels(), 1, 1), ImageOk);
    EXPECT_EQ(Read(indexed, row, indexed.ColourChannels()), (std::vector<uint8_t>{0, 0, 1, 2}));
}
