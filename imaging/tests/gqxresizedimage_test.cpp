/*
 * Checks scaled views of an image: block averaging by whole factors, the resized view that may put
 * such averaging before nearest or bilinear resampling and then sharpen, and CopyImage, which
 * scales through that view. Sources are filled by MakePattern or with a few chosen bytes, and a
 * view is attached or created on them before it is read. Expected pixels are either computed here
 * from the source bytes or taken from a second route to the same picture, such as one whole read
 * against many small ones. A view reads from its source on demand, so the sources are declared
 * first and outlive the views.
 */
#include "gqpalette.h"
#include "gqxbilinearinterp.h"
#include "gqxframedimage.h"
#include "gqxmemoryimage.h"
#include "gqxnxmdnsampleimage.h"
#include "gqxresizedimage.h"
#include "gqxumsharp3x3.h"
#include "imagecopy.h"
#include "imagetestutil.h"
#include "standardpalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

using namespace zvtest;

namespace {
// Fills the image with a repeatable pattern in which neighbouring bytes differ, so a pixel taken
// from the wrong place shows; byte 10, for instance, is 70 ^ 2 = 68. Sizes must fit 16 bits. A
// failed ASSERT in here leaves just this helper, and the calling test runs on.
void MakePattern(GQXMemoryImage& image, ColourMode mode, int w, int h, int bytesPerPixel)
{
    ASSERT_EQ(image.Create(mode, int16_t(w), int16_t(h), nullptr), ImageOk);
    Bytes px(std::size_t(w) * h * bytesPerPixel);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t((i * 7) ^ (i / 5));
    WriteAll(image, px, bytesPerPixel);
}
} // namespace

TEST(DownSampledImage, AveragesBlocksWithRounding)
{
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeGray, 100, 60, nullptr), ImageOk);
    Bytes px(6000, 0);
    px[0] = 10, px[1] = 11, px[2] = 13; // one 3 x 1 block of the first row
    WriteAll(source, px, 1);
    GQXNxMDnSampleImage view;
    ASSERT_EQ(view.Attach(&source, 3, 1, 0), ImageOk);
    // 100 columns hold 33 whole blocks of 3; the column left over is dropped.
    EXPECT_EQ(view.Width(), 33);
    EXPECT_EQ(view.Height(), 60);
    // (10 + 11 + 13 + 1) / 3 = 11, where the added 1 is half the divisor and rounds to nearest.
    EXPECT_EQ(ReadAll(view, ChannelsGray, 1)[0], 11);

    GQXNxMDnSampleImage both;
    ASSERT_EQ(both.Attach(&source, 3, 4, 0), ImageOk);
    EXPECT_EQ(both.Width(), 33);
    EXPECT_EQ(both.Height(), 15);
    EXPECT_EQ(ReadAll(both, ChannelsGray, 1)[0], 3); // (11 + 0 + 0 + 0 + 2) / 4
    EXPECT_EQ(both.GetTileWidth(), 42);
    EXPECT_EQ(both.GetTileHeight(), 32);
}

TEST(DownSampledImage, EveryFactorMatchesTheRoundedMean)
{
    GQXMemoryImage source;
    MakePattern(source, ModeRGB, 30, 24, 3);
    Bytes all = ReadAll(source, ChannelsRGB, 3);
    // The 24 rows divide evenly by each of the vertical factors, but 30 columns by 4 leave two
    // over, so a dropped remainder is covered as well.
    for (int n : {1, 2, 3, 4, 5})
        for (int m : {1, 2, 3, 4, 6}) {
            GQXNxMDnSampleImage view;
            ASSERT_EQ(view.Attach(&source, uint16_t(n), uint16_t(m), 0), ImageOk);
            Bytes got = ReadAll(view, ChannelsRGB, 3);
            for (int y = 0; y < view.Height(); ++y)
                for (int x = 0; x < view.Width(); ++x)
                    for (int c = 0; c < 3; ++c) {
                        // Across first (rounded), then down (rounded).
                        int down = 0;
                        for (int j = 0; j < m; ++j) {
                            int across = 0;
                            for (int i = 0; i < n; ++i)
                                across += all[((y * m + j) * 30 + x * n + i) * 3 + c];
                            // Rounding twice is part of the result. For a 2 x 2 block of 0, 1 over
                            // 0, 0 the rows give 1 and 0, and then (1 + 0 + 1) / 2 = 1, while one
                            // mean of the four would give (1 + 2) / 4 = 0.
                            down += (across + n / 2) / n;
                        }
                        ASSERT_EQ(got[(y * view.Width() + x) * 3 + c], (down + m / 2) / m)
                            << n << "x" << m << " at " << x << "," << y;
                    }
        }
}

TEST(DownSampledImage, IndexedComesBackAsIndicesAndWritesAreRefused)
{
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeIndexed, 4, 2, palette.get()), ImageOk);
    // The picture has one colour, and that colour is a palette entry, so the averages are exact
    // and must find the same index again.
    const uint8_t blue = uint8_t(StandardCubeIndex(0, 0, 5));
    WriteAll(source, Bytes(8, blue), 1);
    GQXNxMDnSampleImage view;
    ASSERT_EQ(view.Attach(&source, 2, 2, 0), ImageOk);
    EXPECT_EQ(view.Mode(), ModeIndexed);
    EXPECT_EQ(ReadAll(view, ChannelsGray, 1), Bytes(2, blue));
    Bytes px(2);
    GQRect r = R(0, 0, 2, 1);
    // The view is read only, and ImageNoMemory is the code it refuses a write with.
    EXPECT_EQ(view.WriteRect(px.data(), 2, &r, ChannelsGray, 1, 0), ImageNoMemory);
    GQXNxMDnSampleImage zero;
    // A factor of 0 has to be turned down at once, since the sizes are divided by the factors.
    EXPECT_EQ(zero.Attach(&source, 0, 1, 0), ImageBadArgument);
}

TEST(ResizedImage, StructureChosenBySizesModeAndQuality)
{
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    SizeOnlyImage rgb(ModeRGB, 1000, 700);
    SizeOnlyImage indexed(ModeIndexed, 1000, 700, palette.get());
    SizeOnlyImage wide(ModeRGB, 1000, 300);
    // Each case lists the request and the stages it must lead to. No pixel is read in this test;
    // it looks at the objects the view has built. A sharpening of 1 stands for none.
    struct {
        GQXImage* source;
        int width, height, quality;
        int downX, downY; // 0: no down-sampled stage
        bool bilinear;
        int sharpening;
    } cases[] = {
        {&rgb, 300, 200, 1, 3, 3, true, 3},      // 333 x 233 box, then bilinear, amount 30
        {&indexed, 300, 200, 1, 0, 0, false, 1}, // nearest, no box, no sharpening
        {&wide, 700, 100, 1, 1, 3, true, 1},     // fy = 3 alone; (1000 + 350) / 700 = 1
        {&rgb, 300, 200, 0, 0, 0, false, 1},     // fast path: nearest, one stage
        {&rgb, 600, 500, 1, 0, 0, true, 2},      // below 2: one bilinear stage, sharpened
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " q" << c.quality);
        GQXResizedImage view;
        ASSERT_EQ(view.Create(c.source, int16_t(c.width), int16_t(c.height), c.quality), ImageOk);
        EXPECT_EQ(view.Width(), c.width);
        EXPECT_EQ(view.Height(), c.height);
        EXPECT_EQ(view.Mode(), c.source->Mode());
        EXPECT_EQ(view.SharpeningFactor(), c.sharpening);
        // With a down-sampled stage the outer view has no engine of its own, and the resampling
        // sits in the view returned by Reduced(); without one the outer view holds the engine
        // itself.
        const GQXBiResample* engine = view.ReadEngine();
        if (c.downX) {
            ASSERT_NE(view.DownSampled(), nullptr);
            EXPECT_EQ(view.DownSampled()->FactorX(), c.downX);
            EXPECT_EQ(view.DownSampled()->FactorY(), c.downY);
            EXPECT_EQ(view.DownSampled()->Width(), 1000 / c.downX);
            EXPECT_EQ(engine, nullptr);
            engine = view.Reduced()->ReadEngine();
        } else {
            EXPECT_EQ(view.DownSampled(), nullptr);
        }
        // This must come before the cast: a null engine would make the cast null too and pass for
        // nearest.
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(dynamic_cast<const GQXBiLinearInterp*>(engine) != nullptr, c.bilinear);
    }
    // The amount is ten times the factor and stops at 60.
    EXPECT_EQ(ReductionSharpenAmount(3), 30);
    EXPECT_EQ(ReductionSharpenAmount(6), 60);
    EXPECT_EQ(ReductionSharpenAmount(42), 60);
}

TEST(ResizedImage, SameSizePassesReadsAndWritesThrough)
{
    GQXMemoryImage source;
    MakePattern(source, ModeRGB, 5, 4, 3);
    GQXResizedImage view;
    // Equal sizes need no resampling, so the view hands reads and writes to the source. This is
    // the one case in these tests where a resized view accepts a write.
    ASSERT_EQ(view.Create(&source, 5, 4, 1), ImageOk);
    EXPECT_TRUE(view.IsPassThrough());
    EXPECT_EQ(ReadAll(view, ChannelsRGB, 3), ReadAll(source, ChannelsRGB, 3));
    WriteAll(view, Bytes(60, 9), 3);
    EXPECT_EQ(ReadAll(source, ChannelsRGB, 3), Bytes(60, 9));
}

TEST(ResizedImage, EnlargingRepeatsTheLastColumnAndRow)
{
    // 2 x 2 to 4 x 4: the last destination pixels blend the last source
    // pixel with its own copy.
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeGray, 2, 2, nullptr), ImageOk);
    WriteAll(source, Bytes{0, 100, 50, 200}, 1);
    GQXResizedImage view;
    ASSERT_EQ(view.Create(&source, 4, 4, 1), ImageOk);
    // Destination pixel x lies at x * 2 / 4 in the source, so at 0, 0.5, 1 and 1.5. The second row
    // blends both source rows evenly: 25, then (50 + 125) / 2 = 87 with the fraction dropped, then
    // 150.
    EXPECT_EQ(ReadAll(view, ChannelsGray, 1), (Bytes{0, 50, 100, 100,      //
                                                      25, 87, 150, 150,     //
                                                      50, 125, 200, 200,    //
                                                      50, 125, 200, 200})); //
    // Writing through a real resize is not defined.
    Bytes px(16);
    GQRect all = view.Bounds();
    EXPECT_EQ(view.WriteRect(px.data(), 4, &all, ChannelsGray, 1, 0), ImageNoMemory);
}

TEST(ResizedImage, SharpenedReductionFiltersAgainstAWhiteMargin)
{
    // A uniform gray picture halved (factor 2, amount 20): inside it stays
    // as it is; at the left edge the white margin pulls the blur up, so the
    // sharpened pixel goes down.
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeGray, 40, 40, nullptr), ImageOk);
    WriteAll(source, Bytes(1600, 100), 1);
    GQXResizedImage view;
    ASSERT_EQ(view.Create(&source, 20, 20, 1), ImageOk);
    ASSERT_EQ(view.SharpeningFactor(), 2);
    Bytes got = ReadAll(view, ChannelsGray, 1);
    // Inside: blur 100, so 100. Left edge (not a corner): blur of 100, 100,
    // 100 and 255 is 138 (truncated quarters); 20% of it plus 80% of 100 is
    // 27 + 80 = 107; then 2 * 100 - 107.
    EXPECT_EQ(got[10 * 20 + 10], 100);
    EXPECT_EQ(got[10 * 20 + 0], 93);
}

TEST(ResizedImage, CopyImageScalesThroughAResizedView)
{
    GQXMemoryImage source;
    MakePattern(source, ModeRGB, 64, 48, 3);
    for (int quality : {0, 1}) {
        GQXMemoryImage copy;
        ASSERT_EQ(copy.Create(ModeRGB, 20, 15, nullptr), ImageOk);
        // The sizes differ, so the copy has to scale. The same quality goes to the copy and to the
        // view below, and their pixels must be equal.
        ASSERT_EQ(CopyImage(&copy, &source, ChannelsRGB, 0, nullptr, quality), ImageOk);
        GQXResizedImage view;
        ASSERT_EQ(view.Create(&source, 20, 15, quality), ImageOk);
        EXPECT_EQ(ReadAll(copy, ChannelsRGB, 3), ReadAll(view, ChannelsRGB, 3)) << quality;
    }
}

TEST(ResizedImage, BilevelIsScaledThroughGrayAndStaysPacked)
{
    GQXMemoryImage source;
    ASSERT_EQ(source.Create(ModeBilevel, 8, 2, nullptr), ImageOk);
    // One byte holds a row of 8 pixels, hence the stride of 1. The two rows are opposites, so
    // averaging them would give each pixel the same grey.
    uint8_t rows[2] = {0b11110000, 0b00001111};
    GQRect all = source.Bounds();
    ASSERT_EQ(source.WriteRect(rows, 1, &all, ChannelsGray, 1, 0), ImageOk);
    GQXResizedImage view;
    ASSERT_EQ(view.Create(&source, 4, 1, 1), ImageOk);
    EXPECT_EQ(view.Mode(), ModeBilevel);
    uint8_t packed = 0x55;
    GQRect row = view.Bounds();
    ASSERT_EQ(view.ReadRect(&packed, 1, &row, ChannelsGray, 1), ImageOk);
    // The result is the top row halved. Four pixels fill the high half of the byte, and the low
    // half is not checked.
    EXPECT_EQ(packed >> 4, 0b1100);
}

TEST(ResizedImage, CreatingAgainReplacesTheFirstView)
{
    GQXMemoryImage source;
    MakePattern(source, ModeRGB, 50, 40, 3);
    GQXResizedImage view;
    ASSERT_EQ(view.Create(&source, 10, 8, 1), ImageOk);
    ASSERT_NE(view.DownSampled(), nullptr);
    // 50 x 40 to 40 x 30 is less than a halving and needs no down-sampled stage, so the one built
    // by the first Create must be gone, not reused.
    ASSERT_EQ(view.Create(&source, 40, 30, 1), ImageOk);
    EXPECT_EQ(view.DownSampled(), nullptr);
    EXPECT_EQ(view.Width(), 40);
    GQXResizedImage direct;
    ASSERT_EQ(direct.Create(&source, 40, 30, 1), ImageOk);
    EXPECT_EQ(ReadAll(view, ChannelsRGB, 3), ReadAll(direct, ChannelsRGB, 3));
    EXPECT_EQ(view.Create(&source, 0, 30, 1), ImageBadArgument);
}

TEST(ResizedImage, EveryPixelReadsLikeTheWholePicture)
{
    // Single-pixel blocks need their own source spans and neighbours; ASan
    // sees any read beyond them, and every pixel must match the whole read.
    struct {
        // The pairs cover reduction, enlargement, scaling along one axis alone, and a single
        // source pixel spread over six.
        int sw, sh, w, h;
    } sizes[] = {{7, 5, 3, 2}, {7, 5, 15, 11}, {9, 9, 4, 9}, {5, 7, 5, 3}, {1, 1, 3, 2}, {12, 10, 5, 4}};
    for (auto& s : sizes)
        for (int quality : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " to " << s.w << "x" << s.h << " q" << quality);
            GQXMemoryImage source;
            MakePattern(source, ModeRGB, s.sw, s.sh, 3);
            GQXResizedImage view;
            ASSERT_EQ(view.Create(&source, int16_t(s.w), int16_t(s.h), quality), ImageOk);
            Bytes whole = ReadAll(view, ChannelsRGB, 3);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    uint8_t px[3];
                    // Rectangles exclude their right and bottom edge, so this is one pixel.
                    GQRect r = R(x, y, x + 1, y + 1);
                    ASSERT_EQ(view.ReadRect(px, 3, &r, ChannelsRGB, 1), ImageOk);
                    ASSERT_EQ(Bytes(px, px + 3), Bytes(whole.begin() + (y * s.w + x) * 3, whole.begin() + (y * s.w + x) * 3 + 3))
                        << x << "," << y;
                }
        }
}

namespace {
// The source seen through a view whose reads go by blocks, as a tiled or a
// computed source is read.
class BlockReadSource final : public GQXImage {
public:
    explicit BlockReadSource(GQXImage* source)
    {
        CopyAttributes(source);
        source_ = source;
    }
    // Forwards the request unchanged. The class does not override ReadsSingleRowsCheaply, so the
    // answer of the base class stands, and the test below asserts that it is false.
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override
    {
        return source_->ReadRect(buffer, stride, rect, mask, flags);
    }
};
} // namespace

TEST(ResizedImage, NearestFromRowsMatchesTheBlockReadAndThePickedPixels)
{
    // A source that reads single rows cheaply gets only its kept rows read;
    // the pixels must be those of the block read and of floor(i * S / D),
    // for reductions and enlargements by uneven factors, in blocks at
    // uneven offsets, through a crop window too. ASan sees a read past the
    // picked row.
    struct {
        int sw, sh, w, h;
    } sizes[] = {{29, 23, 10, 8}, {29, 23, 11, 23}, {7, 5, 19, 13}, {40, 9, 13, 20}, {1, 1, 4, 3}, {13, 11, 13, 4}};
    for (auto& s : sizes)
        for (ColourMode mode : {ModeRGB, ModeGray}) {
            const int n = mode == ModeRGB ? 3 : 1;
            const ChannelMask mask = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
            SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " to " << s.w << "x" << s.h << " n" << n);
            GQXMemoryImage source;
            // The source is larger than the window by 3 columns and 2 rows, and the window starts
            // at (2, 1). That leaves other pixels on each side, so a wrong offset gives wrong
            // bytes and not just an edge case.
            MakePattern(source, mode, s.sw + 3, s.sh + 2, n);
            GQXFramedImage window;
            GQRect frame = R(2, 1, 2 + s.sw, 1 + s.sh);
            ASSERT_EQ(window.Attach(&source, &frame), ImageOk);
            // Both answers are needed for the comparison: if the two sources were read the same
            // way, equal pixels would prove nothing about the row path.
            ASSERT_TRUE(window.ReadsSingleRowsCheaply());
            BlockReadSource blocks(&window);
            ASSERT_FALSE(blocks.ReadsSingleRowsCheaply());
            GQXResizedImage fromRows, fromBlocks;
            ASSERT_EQ(fromRows.Create(&window, int16_t(s.w), int16_t(s.h), 0), ImageOk);
            ASSERT_EQ(fromBlocks.Create(&blocks, int16_t(s.w), int16_t(s.h), 0), ImageOk);
            const Bytes all = ReadAll(source, mask, n);
            Bytes picked;
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    // Integer division gives the floor, and the window offset is added after it.
                    // For 29 columns to 10, x = 3 picks 3 * 29 / 10 = 8, which is source column
                    // 10.
                    const int sx = 2 + x * s.sw / s.w, sy = 1 + y * s.sh / s.h;
                    const auto at = all.begin() + (sy * (s.sw + 3) + sx) * n;
                    picked.insert(picked.end(), at, at + n);
                }
            EXPECT_EQ(ReadAll(fromRows, mask, n), picked);
            EXPECT_EQ(ReadAll(fromBlocks, mask, n), picked);
            // Blocks of 5 x 3 from uneven offsets, each against the whole read.
            for (int top = 1; top < s.h; top += 3)
                for (int left = 1; left < s.w; left += 4) {
                    // Blocks start 4 apart but are up to 5 wide, so neighbours overlap by a
                    // column; those at the right and bottom are cut to the view. The buffer keeps
                    // the stride of a full block, and just the cut width is compared.
                    GQRect r = R(left, top, std::min(left + 5, s.w), std::min(top + 3, s.h));
                    Bytes got(std::size_t(5 * n) * 3, 0xEE);
                    ASSERT_EQ(fromRows.ReadRect(got.data(), 5 * n, &r, mask, 1), ImageOk);
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int i = 0; i < r.Width() * n; ++i)
                            ASSERT_EQ(got[(y - r.top) * 5 * n + i], picked[(y * s.w + r.left) * n + i])
                                << left << "," << top;
                }
        }
}
