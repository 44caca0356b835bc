/*
 * Checks how a thumbnail builds up while its full-size source is being written. Create takes the
 * source size and a box, WriteRect adds source pixels to the cells they fall in, and GetPixels
 * turns those sums into averages at thumbnail size. A cell that no write has reached reads white,
 * so the writes have to come first. RGB results are also sharpened, more strongly as the reduction
 * factor grows.
 */
#include "gqxthumbnailimage.h"
#include "imagetestutil.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zvtest;

namespace {
// Reads the whole thumbnail as tightly packed rows. The check is an EXPECT because ASSERT cannot
// be used in a function that returns a value; after a failed read the caller still gets a buffer,
// zero wherever nothing was stored.
Bytes Pixels(GQXThumbnailImage& thumb, int bytesPerPixel)
{
    Bytes out(std::size_t(thumb.ThumbnailWidth()) * thumb.ThumbnailHeight() * bytesPerPixel);
    GQRect all = R(0, 0, thumb.ThumbnailWidth(), thumb.ThumbnailHeight());
    EXPECT_EQ(thumb.GetPixels(out.data(), thumb.ThumbnailWidth() * bytesPerPixel, &all,
                              bytesPerPixel == 3 ? ChannelsRGB : ChannelsGray, 1),
              ImageOk);
    return out;
}
} // namespace

TEST(ThumbnailImage, SizeAndFactorFitTheBoxWithoutEnlarging)
{
    struct {
        int sourceWidth, sourceHeight, box;
        int width, height, factor;
    } cases[] = {
        {4000, 3000, 96, 96, 72, 42}, // amount 60
        {50, 40, 96, 50, 40, 1},      // amount 10
        {3000, 4000, 96, 72, 96, 42},
        {1000, 10, 96, 96, 1, 10},
    };
    // The longer side sets the scale: 4000 x 3000 in a box of 96 gives 96 and 96 * 3 / 4 = 72. For
    // 1000 x 10 the short side works out at 0.96 and has to come to 1, not 0.
    for (auto& c : cases) {
        GQXThumbnailImage thumb;
        ASSERT_EQ(thumb.Create(ModeRGB, int16_t(c.sourceWidth), int16_t(c.sourceHeight), 0, int16_t(c.box),
                               int16_t(c.box)),
                  ImageOk);
        EXPECT_EQ(thumb.Width(), c.sourceWidth);
        EXPECT_EQ(thumb.ThumbnailWidth(), c.width);
        EXPECT_EQ(thumb.ThumbnailHeight(), c.height);
        EXPECT_EQ(thumb.ReductionFactor(), c.factor);
    }
}

TEST(ThumbnailImage, EmptySourceSizesAreRefused)
{
    GQXThumbnailImage thumb;
    EXPECT_EQ(thumb.Create(ModeRGB, 0, 100, 0, 96, 96), ImageBadArgument);
    EXPECT_EQ(thumb.Create(ModeRGB, 100, -3, 0, 96, 96), ImageBadArgument);
}

TEST(ThumbnailImage, GrayCellsAverageAndAreNotSharpened)
{
    GQXThumbnailImage thumb;
    ASSERT_EQ(thumb.Create(ModeGray, 8, 6, 0, 4, 4), ImageOk);
    ASSERT_EQ(thumb.ThumbnailWidth(), 4);
    ASSERT_EQ(thumb.ThumbnailHeight(), 3);
    Bytes px(48);
    for (int i = 0; i < 48; ++i)
        px[i] = uint8_t(i * 5);
    // Written in two bands, as a decoder would.
    GQRect top = R(0, 0, 8, 3), bottom = R(0, 3, 8, 6);
    // The bands meet at row 3, inside the middle row of cells, which covers source rows 2 and 3.
    // Those cells get half their samples from each write, so the sums must carry over between
    // calls.
    ASSERT_EQ(thumb.WriteRect(px.data(), 8, &top, ChannelsGray, 1, 0), ImageOk);
    ASSERT_EQ(thumb.WriteRect(px.data() + 24, 8, &bottom, ChannelsGray, 1, 0), ImageOk);
    Bytes got = Pixels(thumb, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Cell (0, 0) takes bytes 0, 1, 8 and 9, holding 0, 5, 40 and 45: the sum 90 gives 22,
            // the fraction dropped.
            const int sum = px[16 * y + 2 * x] + px[16 * y + 2 * x + 1] + px[16 * y + 8 + 2 * x] +
                            px[16 * y + 9 + 2 * x];
            EXPECT_EQ(got[4 * y + x], sum / 4) << x << "," << y;
        }
}

TEST(ThumbnailImage, UnreachedCellsReadWhiteAndReadRectFails)
{
    GQXThumbnailImage thumb;
    ASSERT_EQ(thumb.Create(ModeGray, 8, 6, 0, 4, 4), ImageOk);
    Bytes px(8, 0);
    GQRect firstRow = R(0, 0, 8, 1);
    ASSERT_EQ(thumb.WriteRect(px.data(), 8, &firstRow, ChannelsGray, 1, 0), ImageOk);
    Bytes got = Pixels(thumb, 1);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), Bytes(4, 0));
    EXPECT_EQ(Bytes(got.begin() + 4, got.end()), Bytes(8, 255));

    Bytes out(48);
    GQRect all = thumb.Bounds();
    EXPECT_EQ(thumb.ReadRect(out.data(), 8, &all, ChannelsGray, 1), ImageErrorLatched);
    EXPECT_EQ(thumb.TakeLastError(), ImageNoMemory);
    // Five columns fit the source, which is 8 wide, but not the 4 cells that GetPixels counts in.
    GQRect beyond = R(0, 0, 5, 1);
    EXPECT_EQ(thumb.GetPixels(out.data(), 8, &beyond, ChannelsGray, 1), ImageBadArgument);
}

TEST(ThumbnailImage, RGBThumbnailsAreSharpenedOnceAgainstTheirOwnEdges)
{
    // 4 x 2 halved: left cell 0, right cell 200, factor 2 (amount 20).
    // Pixel 0: blur of 0, 200, 0, 0 is 50; 20% gives 10; 2 * 0 - 10 clamps
    // to 0. Pixel 1: blur of 0, 200, 200, 200 is 150; 30 + 160 = 190; 2 *
    // 200 - 190 = 210.
    GQXThumbnailImage thumb;
    ASSERT_EQ(thumb.Create(ModeRGB, 4, 2, 0, 2, 1), ImageOk);
    ASSERT_EQ(thumb.ReductionFactor(), 2);
    Bytes px = {0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200};
    WriteAll(thumb, px, 3);
    EXPECT_EQ(Pixels(thumb, 3), (Bytes{0, 0, 0, 210, 210, 210}));
    // Reading again without writes gives the same; writing again averages
    // the grown sums from scratch (100 and 200) and sharpens once more:
    // blurs 125 and 175, mixed to 105 and 195, pushed to 95 and 205.
    EXPECT_EQ(Pixels(thumb, 3), (Bytes{0, 0, 0, 210, 210, 210}));
    // If the new average started from the sharpened 210 instead of the raw 200, the right cell
    // would begin at 205, not 200.
    WriteAll(thumb, Bytes(24, 200), 3);
    EXPECT_EQ(Pixels(thumb, 3), (Bytes{95, 95, 95, 205, 205, 205}));
}

TEST(ThumbnailImage, CloneWhileWritesArePendingFinishesToTheSamePicture)
{
    GQXThumbnailImage thumb;
    ASSERT_EQ(thumb.Create(ModeRGB, 40, 30, 0, 8, 8), ImageOk);
    Bytes px(40 * 30 * 3);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i * 13 / 7);
    WriteAll(thumb, px, 3);
    // The clone is made before the first GetPixels, so it has to carry the unfinished sums and
    // finish them by itself.
    std::unique_ptr<GQXImage> clone(thumb.Clone());
    ASSERT_NE(clone, nullptr);
    auto& copy = static_cast<GQXThumbnailImage&>(*clone);
    EXPECT_EQ(copy.ReductionFactor(), thumb.ReductionFactor());
    Bytes expected = Pixels(thumb, 3);
    EXPECT_NE(expected, Bytes(expected.size(), 255));
    EXPECT_EQ(Pixels(copy, 3), expected);

    platform::FailAllocationsAfter(0);
    std::unique_ptr<GQXImage> starved(thumb.Clone());
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(starved, nullptr);
}
