/*
 * Checks the behaviour that images share through their base class: clipping reads and writes to
 * the bounds, fills, selection-weighted writes, mask bounds, fitting a rectangle and tile sizes.
 * Memory images with known pixels serve the clipping tests, while MaskedStore adds a mask plane
 * and a count of writes. Reads fill what lies outside with background and writes drop it, both
 * still answering ImageOk. A selection takes part in a write only when it is active on the image
 * and the caller also asks for it.
 */
#include "gqxmemoryimage.h"
#include "maskedstore.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <vector>

using zvtest::MaskedStore;

namespace {
// The casts are needed because braces do not allow narrowing from int to int16_t. Right and bottom
// are exclusive.
GQRect R(int l, int t, int r, int b) { return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

// A 4x3 gray memory image whose pixel (x, y) is 10 * y + x.
void MakeGray(GQXMemoryImage& image)
{
    ASSERT_EQ(image.Create(ModeGray, 4, 3, nullptr), ImageOk);
    std::vector<uint8_t> pixels(12);
    for (int i = 0; i < 12; ++i)
        pixels[i] = uint8_t(10 * (i / 4) + i % 4);
    GQRect all = image.Bounds();
    ASSERT_EQ(image.WriteRect(pixels.data(), 4, &all, ChannelsGray, 1, 0), ImageOk);
}
} // namespace

TEST(Image, ReadsOutsideAreBackgroundAcrossTheStride)
{
    GQXMemoryImage image;
    MakeGray(image);
    // The rectangles are two pixels wide but the stride is 3, so the third byte of each row is
    // padding and must be filled as well.
    struct {
        GQRect rect;
        ChannelMask mask;
        std::vector<uint8_t> expected; // stride 3
    } cases[] = {
        // entirely outside: background (0xFF), also in the stride's padding
        {R(10, 0, 12, 1), ChannelsGray, {0xFF, 0xFF, 0xFF}},
        // the mask plane reads 0 outside
        {R(-5, -5, -3, -4), ChannelMaskPlane, {0, 0, 0}},
        // half outside on the left: background, then pixels at their offsets
        {R(-1, 1, 1, 2), ChannelsGray, {0xFF, 10, 0xFF}},
        // above the top: background rows first
        {R(2, -1, 4, 1), ChannelsGray, {0xFF, 0xFF, 0xFF, 2, 3, 0xFF}},
    };
    for (auto& c : cases) {
        // The filler 0x55 is neither background nor a pixel of the image, so an untouched byte
        // shows. The size of the expected row data, 3 or 6, sets how many rows fit.
        std::vector<uint8_t> buffer(c.expected.size(), 0x55);
        EXPECT_EQ(image.ReadRect(buffer.data(), 3, &c.rect, c.mask, 1), ImageOk);
        EXPECT_EQ(buffer, c.expected) << c.rect.left << "," << c.rect.top;
    }
}

TEST(Image, WritesOutsideAreDropped)
{
    GQXMemoryImage image;
    MakeGray(image);
    uint8_t ink[4] = {99, 98, 97, 96};
    // Column 4 is the first one past the right edge, so none of these four bytes may land, nor
    // wrap into the next row.
    GQRect outside = R(4, 0, 6, 2);
    EXPECT_EQ(image.WriteRect(ink, 2, &outside, ChannelsGray, 1, 0), ImageOk);
    GQRect corner = R(3, 2, 5, 4); // only (3, 2) is inside
    EXPECT_EQ(image.WriteRect(ink, 2, &corner, ChannelsGray, 1, 0), ImageOk);
    std::vector<uint8_t> all(12);
    GQRect bounds = image.Bounds();
    image.ReadRect(all.data(), 4, &bounds, ChannelsGray, 1);
    // Index 11 is (3, 2) and takes ink[0]; its neighbour (2, 2) keeps 10 * 2 + 2 = 22.
    EXPECT_EQ(all[11], 99);
    EXPECT_EQ(all[10], 22);
}

TEST(Image, BaseCreateLatchesOutOfMemory)
{
    GQXImage image;
    // The base class has no pixels to create. The call answers only that an error is latched;
    // TakeLastError gives the cause once and clears it, so the second call returns 0.
    EXPECT_EQ(image.Create(ModeRGB, 10, 10, nullptr), ImageErrorLatched);
    EXPECT_EQ(image.TakeLastError(), ImageNoMemory);
    EXPECT_EQ(image.TakeLastError(), 0);
}

TEST(Image, SelectionWeightedWrites)
{
    MaskedStore store(3, 1, 100);
    store.Mask(0, 0) = 0;
    store.Mask(1, 0) = 255;
    store.Mask(2, 0) = 128;
    uint8_t ink[9] = {200, 200, 200, 200, 200, 200, 200, 200, 200};
    // A copy to compare with later: mixing needs old and new pixels together, and the result must
    // not be built in the caller's buffer.
    const uint8_t before[9] = {200, 200, 200, 200, 200, 200, 200, 200, 200};
    GQRect row = R(0, 0, 3, 1);

    // Selection off: written as given, whatever useMask says.
    EXPECT_EQ(store.WriteRect(ink, 9, &row, ChannelsRGB, 1, 1), ImageOk);
    EXPECT_EQ(store.Pixel(0, 0)[0], 200);

    MaskedStore selected(3, 1, 100);
    selected.Mask(0, 0) = 0;
    selected.Mask(1, 0) = 255;
    selected.Mask(2, 0) = 128;
    selected.SetSelectionActive(true);
    EXPECT_EQ(selected.WriteRect(ink, 9, &row, ChannelsRGB, 1, 1), ImageOk);
    EXPECT_EQ(selected.Pixel(0, 0)[0], 100); // mask 0 keeps the old pixel
    EXPECT_EQ(selected.Pixel(1, 0)[0], 200); // 255 takes the new one
    // Mask 128 weighs 129 of 256, so 200 over 100 gives 38500 >> 8 = 150.
    EXPECT_EQ(selected.Pixel(2, 0)[0], (200 * 129 + 100 * 127) >> 8);
    EXPECT_EQ(0, memcmp(ink, before, 9)); // the caller's pixels are untouched

    // Without useMask the selection is ignored.
    EXPECT_EQ(selected.WriteRect(ink, 9, &row, ChannelsRGB, 1, 0), ImageOk);
    EXPECT_EQ(selected.Pixel(0, 0)[0], 200);
}

TEST(Image, SelectionWriteOutOfMemoryChangesNothing)
{
    MaskedStore store(2, 1, 100);
    store.SetSelectionActive(true);
    // With full masks a write that went ahead would change both pixels, so the old 100 shows that
    // nothing was stored.
    store.Mask(0, 0) = store.Mask(1, 0) = 255;
    uint8_t ink[6] = {1, 2, 3, 4, 5, 6};
    GQRect row = R(0, 0, 2, 1);
    // The weighted write needs working memory, so refusing the very first allocation makes it fail
    // before it reaches the store.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(store.WriteRect(ink, 6, &row, ChannelsRGB, 1, 1), ImageNoMemory);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(store.Pixel(0, 0)[0], 100);
}

TEST(Image, FillsByValueAndColour)
{
    MaskedStore store(70, 66, 0);
    // The area is 68 x 65 pixels, which splits into 64 + 4 across and 64 + 1 down. One pixel is
    // left around it on the left, top and right to show that the fill stays inside.
    GQRect area = R(1, 1, 69, 66);
    const uint8_t colour[3] = {10, 20, 30};
    EXPECT_EQ(store.FillRectColor(colour, &area, ChannelsRGB, 0), ImageOk);
    EXPECT_EQ(store.writes, 4); // 64 x 64 blocks: two across, two down
    EXPECT_EQ(store.Pixel(68, 65)[2], 30);
    EXPECT_EQ(store.Pixel(0, 0)[0], 0);
    EXPECT_EQ(store.Pixel(69, 1)[0], 0);
    // A four-byte request is not a colour fill: nothing happens.
    EXPECT_EQ(store.FillRectColor(colour, &area, ChannelsRGB | ChannelMaskPlane, 0), ImageOk);
    EXPECT_EQ(store.writes, 4);
    // The value is cut to the mask's one byte: 0x1FF stores 0xFF.
    EXPECT_EQ(store.FillRectValue(0x1FF, &area, ChannelMaskPlane, 0), ImageOk);
    EXPECT_EQ(store.Mask(5, 5), 0xFF);
}

TEST(Image, MaskBounds)
{
    MaskedStore store(6, 5);
    GQRect bounds;
    store.ComputeMaskBounds(&bounds);
    // An empty selection gives left 6 beyond right 1, so callers must test for left < right before
    // using the rectangle.
    EXPECT_TRUE(bounds.Equals(R(6, 0, 1, 5))); // nothing selected
    store.Mask(2, 1) = 7;
    store.Mask(4, 3) = 255;
    store.ComputeMaskBounds(&bounds);
    // Any nonzero mask counts, even 7. The edges run from the smallest column and row to one past
    // the largest: 4 + 1 and 3 + 1.
    EXPECT_TRUE(bounds.Equals(R(2, 1, 5, 4)));
}

TEST(Image, SelectionWithoutASourceIsTheWholeImage)
{
    GQXMemoryImage image;
    MakeGray(image);
    GQRect bounds;
    image.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(R(0, 0, 4, 3)));
    EXPECT_FALSE(image.IsSelectionActive());
    EXPECT_EQ(image.GetTileWidth(), 128);
}

TEST(Image, FitRect)
{
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeGray, 200, 100, nullptr), ImageOk);
    // The image is twice as wide as high. Mode 0 shrinks the rectangle to that shape: 100 x 100
    // becomes 100 x 50, centred from 25 to 75. Mode 1 grows it to cover: 100 x 100 becomes 200 x
    // 100, and 400 x 100 becomes 400 x 200, spread evenly about the old centre. Mode 2 leaves it
    // alone.
    struct {
        int mode;
        GQRect in, out;
    } cases[] = {
        {0, R(0, 0, 100, 100), R(0, 25, 100, 75)},
        {1, R(0, 0, 100, 100), R(-50, 0, 150, 100)},
        {1, R(0, 0, 400, 100), R(0, -50, 400, 150)},
        {2, R(1, 2, 3, 4), R(1, 2, 3, 4)},
        {0, R(5, 5, 5, 9), R(5, 5, 5, 9)}, // empty: unchanged, no division by zero
        {1, R(5, 5, 9, 5), R(5, 5, 9, 5)},
    };
    for (auto& c : cases) {
        GQRect r = c.in;
        image.FitRect(&r, int16_t(c.mode));
        EXPECT_TRUE(r.Equals(c.out)) << c.mode << ": " << r.left << "," << r.top << "," << r.right << ","
                                     << r.bottom;
    }
    // An image never created has no proportions to fit to, so both modes must leave the rectangle
    // unchanged.
    GQXMemoryImage empty;
    GQRect r = R(0, 0, 10, 10);
    empty.FitRect(&r, 0);
    empty.FitRect(&r, 1);
    EXPECT_TRUE(r.Equals(R(0, 0, 10, 10)));
}

namespace {
// A store that prefers tiles 4 pixels square.
class SmallTiles final : public GQXMemoryImage {
public:
    int16_t GetTileWidth() override { return 4; }
    int16_t GetTileHeight() override { return 4; }
};
// Sets only the source and the copied attributes and overrides nothing, so calls on it run the
// base class's own handling of a view. The source is borrowed and must outlive it.
class PlainView final : public GQXImage {
public:
    explicit PlainView(GQXImage* source)
    {
        source_ = source;
        CopyAttributes(source);
    }
};
} // namespace

TEST(Image, ViewsAskTheirSourceForTilesOfAtLeastEight)
{
    SmallTiles store;
    ASSERT_EQ(store.Create(ModeGray, 20, 20, nullptr), ImageOk);
    PlainView view(&store);
    // The source's 4 is raised to 8, though the store itself goes on answering 4.
    EXPECT_EQ(view.GetTileWidth(), 8);
    EXPECT_EQ(view.GetTileHeight(), 8);
}
