#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "tmmimages.h"
#include "tmmtesting.h"

using namespace tmmtest;

namespace {

struct TmmImages : ::testing::Test {
    Stopper stop;
    void SetUp() override { ASSERT_EQ(Start(3072), 0); }
};

std::vector<uint8_t> Pattern(std::size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + seed * 13 + (i >> 8));
    return v;
}

} // namespace

TEST_F(TmmImages, NewImageReadsItsFillAndCostsNoTiles)
{
    int16_t h = TmmCreateImage(700, 1000, 255, 0, 8, 0x87);
    ASSERT_EQ(h, 8);
    std::vector<uint8_t> rect(4 * 50 * 40, 0);
    EXPECT_EQ(TmmGetRect(rect.data(), 600, 900, 40, 50, 0x87), 0);
    EXPECT_EQ(rect, std::vector<uint8_t>(rect.size(), 255));
    EXPECT_EQ(TmmGetStats().tileNumbers, 0);
    EXPECT_EQ(TmmGetStats().residentCount, 0);
}

TEST_F(TmmImages, CreateChecksItsArguments)
{
    EXPECT_EQ(TmmCreateImage(10, 10, 0, 0, 4, 0x01), kTmmBadFormat);
    EXPECT_EQ(TmmCreateImage(10, 10, 0, 0, 8, 0x10), kTmmBadFormat);
    EXPECT_EQ(TmmCreateImage(10, 10, 0, 0, 8, 0x00), kTmmBadFormat);
    EXPECT_EQ(TmmCreateImage(10, 10, 0, 0, 1, 0x03), kTmmBadFormat);
    EXPECT_EQ(TmmCreateImage(32000, 32000, 0, 0, 8, 0x87), kTmmNoRoom);  // its records do not fit
}

TEST_F(TmmImages, RectanglesRoundTripAcrossTileBoundaries)
{
    struct Case {
        uint8_t format;
        int bytes;
    };
    for (Case c : {Case{0x01, 1}, Case{0x81, 2}, Case{0x07, 3}, Case{0x87, 4}, Case{0x0F, 4}, Case{0x8F, 5}}) {
        int16_t h = TmmCreateImage(500, 700, 0, 0, 8, uint8_t(c.format | 0x80));
        ASSERT_GT(h, 0);
        int rows = 300, cols = 411;  // crosses tile rows and columns of every shape
        auto data = Pattern(std::size_t(rows) * cols * c.bytes, c.format);
        ASSERT_EQ(TmmPutRect(data.data(), 97, 201, rows, cols, c.format), 0);
        std::vector<uint8_t> back(data.size());
        ASSERT_EQ(TmmGetRect(back.data(), 97, 201, rows, cols, c.format), 0);
        EXPECT_EQ(back, data) << int(c.format);
        uint8_t corner[5] = {};
        ASSERT_EQ(TmmGetRect(corner, 96, 200, 1, 1, c.format), 0);  // outside the write: still 0
        EXPECT_EQ(corner[0], 0);
        TmmDeleteImage(h);
    }
}

TEST_F(TmmImages, MaskTravelsFirstAndChannelsCanBeReadAlone)
{
    int16_t h = TmmCreateImage(200, 300, 0, 0, 8, 0x87);
    uint8_t pixels[2 * 4] = {9, 1, 2, 3, 8, 4, 5, 6};  // mask, R, G, B
    ASSERT_EQ(TmmPutRect(pixels, 10, 20, 1, 2, 0x87), 0);
    uint8_t colour[6];
    ASSERT_EQ(TmmGetRect(colour, 10, 20, 1, 2, 0x07), 0);
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    uint8_t green[2];
    ASSERT_EQ(TmmSelectImage(int16_t(h + 1)), h + 1);
    ASSERT_EQ(TmmGetRows(green, 10, 20, 1, 2), 0);
    EXPECT_EQ(green[0], 2);
    EXPECT_EQ(green[1], 5);
    uint8_t mask[2];
    ASSERT_EQ(TmmSelectImage(int16_t(h + 7)), h + 7);
    ASSERT_EQ(TmmGetRows(mask, 10, 20, 1, 2), 0);
    EXPECT_EQ(mask[0], 9);
    EXPECT_EQ(mask[1], 8);

    TmmSelectImage(h);
    EXPECT_EQ(TmmGetRect(colour, 10, 20, 1, 1, 0x81), kTmmBadHandle);
    EXPECT_EQ(TmmGetRect(colour, 199, 20, 2, 1, 0x07), kTmmOutside);
    std::vector<uint8_t> tall(4 * 300 * 100, 77);  // leaves the image: nothing is written
    EXPECT_EQ(TmmPutRect(tall.data(), 10, 0, 300, 100, 0x87), kTmmOutside);
    uint8_t kept[4];
    ASSERT_EQ(TmmGetRect(kept, 10, 20, 1, 1, 0x87), 0);
    EXPECT_EQ(kept[0], 9);
    EXPECT_EQ(kept[1], 1);
    EXPECT_EQ(TmmSelectImage(int16_t(h + 3)), kTmmBadHandle);  // RGB has no fourth channel
    EXPECT_EQ(TmmSelectImage(int16_t(h + 4)), kTmmBadHandle);  // nor a plane 0x10
    EXPECT_EQ(TmmSelectImage(2056), kTmmBadHandle);
}

// The colour and mask bytes of an image, kept beside it to check what it reads.
struct MaskedModel {
    int cols;
    std::vector<uint8_t> colour, mask;
    MaskedModel(int rows, int columns, uint8_t fill)
        : cols(columns), colour(std::size_t(rows) * columns * 3, fill), mask(std::size_t(rows) * columns, fill)
    {
    }
    // Pixels with the mask byte first.
    void Put(const std::vector<uint8_t>& pixels, int row, int col, int nrows, int ncols)
    {
        for (int y = 0; y < nrows; ++y)
            for (int x = 0; x < ncols; ++x) {
                const uint8_t* p = &pixels[(std::size_t(y) * ncols + x) * 4];
                std::size_t at = std::size_t(row + y) * cols + col + x;
                mask[at] = p[0];
                std::copy_n(p + 1, 3, &colour[at * 3]);
            }
    }
    std::vector<uint8_t> Get(int row, int col, int nrows, int ncols) const
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < nrows; ++y)
            for (int x = 0; x < ncols; ++x) {
                std::size_t at = std::size_t(row + y) * cols + col + x;
                pixels.push_back(mask[at]);
                pixels.insert(pixels.end(), &colour[at * 3], &colour[at * 3 + 3]);
            }
        return pixels;
    }
};

// A rectangle with mask holds a colour tile and a mask tile at once: either may
// still be a constant tile or shared with a copy, the rectangle may start and
// end inside tiles of both shapes, and two tiles of budget are enough.
TEST(TmmImagesWithMask, PlanesMoveTogetherOverConstantSharedAndWrittenTiles)
{
    const int rows = 400, cols = 600;
    for (uint16_t budgetKB : {uint16_t(96), uint16_t(3072)}) {
        Stopper stop;
        ASSERT_EQ(Start(budgetKB), 0);
        int16_t h = TmmCreateImage(rows, cols, 40, 0, 8, 0x87);
        ASSERT_GT(h, 0);
        MaskedModel model(rows, cols, 40);
        // Colour alone over one area and the mask alone over another, so that some
        // tiles of each plane stay constant.
        auto rgb = Pattern(std::size_t(200) * 300 * 3, 1);
        ASSERT_EQ(TmmPutRect(rgb.data(), 10, 100, 200, 300, 0x07), 0);
        for (int y = 0; y < 200; ++y)
            std::copy_n(&rgb[std::size_t(y) * 900], 900, &model.colour[(std::size_t(10 + y) * cols + 100) * 3]);
        auto plane = Pattern(std::size_t(200) * 300, 2);
        ASSERT_EQ(TmmSelectImage(int16_t(h + 7)), h + 7);
        ASSERT_EQ(TmmPutRows(plane.data(), 150, 250, 200, 300), 0);
        for (int y = 0; y < 200; ++y)
            std::copy_n(&plane[std::size_t(y) * 300], 300, &model.mask[std::size_t(150 + y) * cols + 250]);
        TmmSelectImage(h);
        auto pixels = Pattern(std::size_t(61) * 333 * 4, 3);
        ASSERT_EQ(TmmPutRect(pixels.data(), 180, 131, 61, 333, 0x87), 0);
        model.Put(pixels, 180, 131, 61, 333);

        // The copy shares every tile: writing the original copies the tiles it touches.
        int16_t copy = TmmDuplicateImage(h);
        ASSERT_GT(copy, 0);
        MaskedModel copied = model;
        TmmSelectImage(h);
        pixels = Pattern(std::size_t(250) * 419 * 4, 4);
        ASSERT_EQ(TmmPutRect(pixels.data(), 97, 101, 250, 419, 0x87), 0);
        model.Put(pixels, 97, 101, 250, 419);

        std::vector<uint8_t> back(std::size_t(rows) * cols * 4);
        for (auto [image, expected] : {std::pair{h, &model}, std::pair{copy, &copied}}) {
            TmmSelectImage(image);
            ASSERT_EQ(TmmGetRect(back.data(), 0, 0, rows, cols, 0x87), 0);
            EXPECT_TRUE(back == expected->Get(0, 0, rows, cols)) << budgetKB << " KB, image " << image;
            ASSERT_EQ(TmmGetRect(back.data(), 191, 255, 2, 3, 0x87), 0);  // a few pixels across four tiles
            back.resize(2 * 3 * 4);
            EXPECT_EQ(back, expected->Get(191, 255, 2, 3)) << budgetKB << " KB, image " << image;
            back.resize(std::size_t(rows) * cols * 4);
        }
    }
}

// A budget of one tile cannot hold both planes' tiles: they move one after the other.
TEST(TmmImagesWithMask, OneTileBudgetMovesThePlanesInTurn)
{
    Stopper stop;
    ASSERT_EQ(Start(48), 0);
    ASSERT_GT(TmmCreateImage(100, 100, 0, 0, 8, 0x87), 0);
    auto pixels = Pattern(std::size_t(20) * 30 * 4, 5);
    ASSERT_EQ(TmmPutRect(pixels.data(), 5, 7, 20, 30, 0x87), 0);
    std::vector<uint8_t> back(pixels.size());
    ASSERT_EQ(TmmGetRect(back.data(), 5, 7, 20, 30, 0x87), 0);
    EXPECT_EQ(back, pixels);
}

TEST_F(TmmImages, FillWritesEveryPixel)
{
    ASSERT_GT(TmmCreateImage(300, 300, 0, 0, 8, 0x87), 0);
    uint8_t pixel[3] = {10, 20, 30};
    ASSERT_EQ(TmmFillRect(pixel, 100, 100, 150, 150, 0x07), 0);
    EXPECT_EQ(TmmFillRect(pixel, 100, 100, 1, 1, 0x87), kTmmBadHandle);
    std::vector<uint8_t> back(3 * 152);
    ASSERT_EQ(TmmGetRect(back.data(), 120, 99, 1, 152, 0x07), 0);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[3], 10);
    EXPECT_EQ(back[3 * 150 + 2], 30);
    EXPECT_EQ(back[3 * 151], 0);
}

TEST_F(TmmImages, DuplicateSharesTilesUntilOneIsWritten)
{
    int16_t source = TmmCreateImage(256, 256, 0, 0, 8, 0x87);
    auto data = Pattern(256 * 256 * 4, 1);
    ASSERT_EQ(TmmPutRect(data.data(), 0, 0, 256, 256, 0x87), 0);
    int tiles = TmmGetStats().tileNumbers;  // 4 colour tiles and 2 mask tiles
    EXPECT_EQ(tiles, 6);
    int16_t copy = TmmDuplicateImage(source);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(TmmGetParent(copy), source);
    EXPECT_EQ(TmmGetStats().tileNumbers, tiles);

    uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_EQ(TmmPutRect(pixel, 5, 5, 1, 1, 0x07), 0);  // the copy is current
    EXPECT_EQ(TmmGetStats().tileNumbers, tiles + 1);     // one private tile only
    std::vector<uint8_t> back(data.size());
    TmmSelectImage(source);
    ASSERT_EQ(TmmGetRect(back.data(), 0, 0, 256, 256, 0x87), 0);
    EXPECT_EQ(back, data);
    TmmSelectImage(copy);
    ASSERT_EQ(TmmGetRect(back.data(), 0, 0, 256, 256, 0x87), 0);
    std::size_t at = (5 * 256 + 5) * 4;
    EXPECT_EQ(back[at + 1], 1);
    back[at + 1] = data[at + 1], back[at + 2] = data[at + 2], back[at + 3] = data[at + 3];
    EXPECT_EQ(back, data);

    EXPECT_EQ(TmmDeleteImage(source), 0);
    TmmSelectImage(copy);
    ASSERT_EQ(TmmGetRect(back.data(), 100, 0, 1, 256, 0x87), 0);  // shared tiles outlive the source
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 1024, data.begin() + 100 * 1024));
}

TEST_F(TmmImages, AnotherDuplicateReplacesTheEarlierOne)
{
    int16_t source = TmmCreateImage(10, 10, 0, 0, 8, 0x81);
    int16_t first = TmmDuplicateImage(source);
    int16_t second = TmmDuplicateImage(source);
    ASSERT_GT(second, 0);
    EXPECT_EQ(first, 16);
    EXPECT_EQ(second, 16);  // the first was deleted, and its group reused
    EXPECT_EQ(TmmGetParent(second), source);
    EXPECT_EQ(TmmCreateImage(10, 10, 0, 0, 8, 0x01), 24);
}

TEST_F(TmmImages, EveryImageCanShareOneTileWithoutTheCountWrapping)
{
    // Two different values: a tile of one value would become a constant tile.
    int16_t first = TmmCreateImage(1, 2, 0, 0, 8, 0x01);
    uint8_t values[2] = {77, 78};
    ASSERT_EQ(TmmPutRows(values, 0, 0, 1, 2), 0);
    std::vector<int16_t> images{first};
    for (int i = 1; i < 256; ++i) {
        int16_t copy = TmmDuplicateImage(images.back());  // a chain: no source has two
        ASSERT_GT(copy, 0) << i;
        images.push_back(copy);
    }
    EXPECT_EQ(TmmDuplicateImage(images.back()), kTmmNoFreeGroup);  // the 257th
    EXPECT_EQ(TmmCreateImage(1, 1, 0, 0, 8, 0x01), kTmmNoFreeGroup);

    TmmSelectImage(images[100]);
    uint8_t other = 5;
    ASSERT_EQ(TmmPutRows(&other, 0, 0, 1, 1), 0);
    for (std::size_t i = 0; i + 1 < images.size(); ++i) {
        if (i != 100) {
            ASSERT_GE(TmmDeleteImage(images[i]), 0);
        }
    }
    TmmSelectImage(images.back());
    uint8_t back = 0;
    ASSERT_EQ(TmmGetRows(&back, 0, 0, 1, 1), 0);
    EXPECT_EQ(back, 77);
    TmmDeleteImage(images.back());
    EXPECT_EQ(TmmGetStats().residentCount, 1);  // only the private tile of image 100 is left
    TmmDeleteImage(images[100]);
    EXPECT_EQ(TmmGetStats().residentCount, 0);
}

TEST_F(TmmImages, DeletingMovesRecordsButHandlesKeepTheirImages)
{
    std::vector<int16_t> images;
    for (int i = 0; i < 4; ++i) {
        images.push_back(TmmCreateImage(300, 300, uint8_t(i), 0, 8, i % 2 ? 0x87 : 0x01));
        ASSERT_GT(images.back(), 0);
        uint8_t value = uint8_t(100 + i);
        TmmSelectImage(images.back());
        ASSERT_EQ(TmmPutRows(&value, 250, 250, 1, 1), 0);
    }
    EXPECT_EQ(TmmDeleteImage(images[1]), 0);
    EXPECT_EQ(TmmDeleteImage(images[1]), kTmmBadHandle);
    for (int i : {0, 2, 3}) {
        TmmSelectImage(images[i]);
        uint8_t pair[2] = {};
        ASSERT_EQ(TmmGetRows(pair, 250, 249, 1, 2), 0);
        EXPECT_EQ(pair[0], i);
        EXPECT_EQ(pair[1], 100 + i);
    }
    EXPECT_EQ(TmmCreateImage(10, 10, 0, 0, 8, 0x01), images[1]);  // its group is free again
}

TEST_F(TmmImages, OneBitImagesTravelAsBytesOrPackedBits)
{
    int16_t h = TmmCreateImage(400, 3000, 255, 0, 1, 0x81);
    ASSERT_GT(h, 0);
    std::vector<uint8_t> row(3000);
    ASSERT_EQ(TmmGetRows(row.data(), 10, 0, 1, 3000), 0);
    EXPECT_EQ(row, std::vector<uint8_t>(3000, 255));

    uint8_t bytes[4] = {127, 128, 0, 255};
    ASSERT_EQ(TmmPutRows(bytes, 10, 2046, 1, 4), 0);  // across two tiles
    uint8_t back[4];
    ASSERT_EQ(TmmGetRows(back, 10, 2046, 1, 4), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    uint8_t packed[2];
    ASSERT_EQ(TmmGetChannelRows(packed, 10, 255, 1, 2, 1), 0);  // pixels 2040..2055
    EXPECT_EQ(packed[0], 0xFD);
    EXPECT_EQ(packed[1], 0x7F);
    EXPECT_EQ(TmmGetChannelRows(packed, 10, 375, 1, 2, 1), kTmmOutside);  // 375 bytes per row

    uint8_t withMask[4];
    ASSERT_EQ(TmmGetRect(withMask, 10, 2046, 1, 2, 0x81), 0);
    EXPECT_EQ(std::vector<uint8_t>(withMask, withMask + 4), (std::vector<uint8_t>{255, 0, 255, 255}));
    uint8_t written[4] = {0, 255, 200, 0};  // mask, value: across the tile boundary again
    ASSERT_EQ(TmmPutRect(written, 11, 2047, 1, 2, 0x81), 0);
    ASSERT_EQ(TmmGetRect(withMask, 11, 2047, 1, 2, 0x81), 0);
    EXPECT_EQ(std::vector<uint8_t>(withMask, withMask + 4), (std::vector<uint8_t>{0, 255, 255, 0}));
}

// A 300 x 200 RGB image has 3 x 2 colour tiles of 128 x 128, those on the
// right and lower edge partly outside it.
TEST_F(TmmImages, TilesOfOneValueCostNoMemory)
{
    struct Case {
        const char* what;
        uint8_t pixel[3];
        bool fill;        // TmmFillRect of the whole image, else one TmmPutRect of it
        int resident;     // tiles left in memory
    } cases[] = {
        {"white fill", {255, 255, 255}, true, 0},
        {"grey fill", {9, 9, 9}, true, 0},
        {"coloured fill", {10, 20, 30}, true, 6},
        {"white written", {255, 255, 255}, false, 0},
        {"coloured written", {10, 20, 30}, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t h = TmmCreateImage(200, 300, 0, 0, 8, 0x87);
        ASSERT_GT(h, 0);
        std::vector<uint8_t> all(std::size_t(200) * 300 * 3);
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = c.pixel[i % 3];
        ASSERT_EQ(c.fill ? TmmFillRect(c.pixel, 0, 0, 200, 300, 0x07) : TmmPutRect(all.data(), 0, 0, 200, 300, 0x07), 0);
        EXPECT_EQ(TmmGetStats().residentCount, c.resident);
        std::vector<uint8_t> back(all.size());
        ASSERT_EQ(TmmGetRect(back.data(), 0, 0, 200, 300, 0x07), 0);
        EXPECT_EQ(back, all);
        TmmDeleteImage(h);
    }
}

TEST_F(TmmImages, ATileIsCheckedWhenAWriteReachesItsEnd)
{
    int16_t h = TmmCreateImage(256, 128, 0, 0, 8, 0x01);  // tiles of 256 x 192: rows 0-191 and 192-255
    ASSERT_GT(h, 0);
    const std::vector<uint8_t> plain(std::size_t(96) * 128, 40);
    std::vector<uint8_t> odd = plain;
    odd[5] = 41;
    ASSERT_EQ(TmmPutRows(odd.data(), 0, 0, 96, 128), 0);
    ASSERT_EQ(TmmPutRows(plain.data(), 96, 0, 96, 128), 0);  // reaches the end: one byte differs
    EXPECT_EQ(TmmGetStats().residentCount, 1);
    ASSERT_EQ(TmmPutRows(plain.data(), 0, 0, 1, 128), 0);  // all 40 now, but the end is not reached
    EXPECT_EQ(TmmGetStats().residentCount, 1);
    ASSERT_EQ(TmmPutRows(plain.data(), 96, 0, 96, 128), 0);
    EXPECT_EQ(TmmGetStats().residentCount, 0);
    ASSERT_EQ(TmmPutRows(plain.data(), 192, 0, 64, 128), 0);  // the last tile ends at the image's edge
    EXPECT_EQ(TmmGetStats().residentCount, 0);
    std::vector<uint8_t> back(std::size_t(256) * 128);
    ASSERT_EQ(TmmGetRows(back.data(), 0, 0, 256, 128), 0);
    EXPECT_EQ(back, std::vector<uint8_t>(back.size(), 40));
}

TEST_F(TmmImages, AWholeTileWrittenOverASharedOneLeavesTheSourceAlone)
{
    int16_t source = TmmCreateImage(128, 128, 0, 0, 8, 0x07);
    auto before = Pattern(std::size_t(128) * 128 * 3, 3);
    ASSERT_EQ(TmmPutRect(before.data(), 0, 0, 128, 128, 0x07), 0);
    int16_t copy = TmmDuplicateImage(source);
    ASSERT_GT(copy, 0);
    auto after = Pattern(before.size(), 4);
    ASSERT_EQ(TmmPutRect(after.data(), 0, 0, 128, 128, 0x07), 0);  // the copy is current
    std::vector<uint8_t> back(before.size());
    ASSERT_EQ(TmmGetRect(back.data(), 0, 0, 128, 128, 0x07), 0);
    EXPECT_EQ(back, after);
    TmmSelectImage(source);
    ASSERT_EQ(TmmGetRect(back.data(), 0, 0, 128, 128, 0x07), 0);
    EXPECT_EQ(back, before);
}

TEST_F(TmmImages, OneBitWholeTileFillsBecomeConstantTiles)
{
    ASSERT_GT(TmmCreateImage(192, 4096, 0, 0, 1, 0x01), 0);
    uint8_t value = 200;  // not a raw byte of bits: 128 or more means set
    uint8_t one = 0;
    ASSERT_EQ(TmmPutRows(&one, 0, 0, 1, 1), 0);  // the first tile is a real tile now
    ASSERT_EQ(TmmFillRect(&value, 0, 0, 192, 2048, 0x01), 0);
    ASSERT_EQ(TmmFillRect(&value, 0, 2048, 192, 2048, 0x01), 0);
    EXPECT_EQ(TmmGetStats().residentCount, 0);  // the tile written earlier was dropped
    std::vector<uint8_t> packed(512);
    ASSERT_EQ(TmmGetChannelRows(packed.data(), 100, 0, 1, 512, 1), 0);
    EXPECT_EQ(packed, std::vector<uint8_t>(512, 0xFF));

    uint8_t low = 100;
    ASSERT_EQ(TmmFillRect(&low, 5, 1000, 3, 256, 0x01), 0);  // a partial fill clears bits only there
    std::vector<uint8_t> row(4096);
    ASSERT_EQ(TmmGetRows(row.data(), 6, 0, 1, 4096), 0);
    for (int x = 0; x < 4096; ++x)
        ASSERT_EQ(row[x], x >= 1000 && x < 1256 ? 0 : 255) << x;
    ASSERT_EQ(TmmGetRows(row.data(), 8, 0, 1, 4096), 0);
    EXPECT_EQ(row, std::vector<uint8_t>(4096, 255));
}
