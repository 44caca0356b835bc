// A 12-megapixel RGB picture with its mask, edited under a 3 MB budget: most of
// it lives in the spill file, and every byte must come back as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "gqxmemoryimage.h"
#include "gqxrotatedimage.h"
#include "gqxtmmimage.h"
#include "imagetestutil.h"
#include "tmmtesting.h"

using namespace tmmtest;

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kBand = 128;
const GQRect kEdit{1000, 700, 2600, 2100};  // filled with kColour, its mask cleared
constexpr uint8_t kColour[3] = {12, 34, 56};

// Byte c (0 mask, 1..3 R, G, B) of pixel (x, y) after the edit.
uint8_t Expected(int x, int y, int c)
{
    if (kEdit.Contains(x, y))
        return c == 0 ? 0 : kColour[c - 1];
    return uint8_t(x * 3 + y * 5 + c * 71 + (x >> 7) * 11 + (y >> 6) * 13);
}

long ResidentKB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

} // namespace

TEST(TmmBigPicture, SpillsAndReadsBackExactlyWithinTheBudget)
{
    Stopper stop;
    ASSERT_EQ(Start(3072, 4096), 0);
    long before = ResidentKB();
    GQXTmmImage image;
    ASSERT_EQ(image.Create(ModeRGB, kWidth, kHeight, nullptr), ImageOk);
    std::vector<uint8_t> band(std::size_t(kWidth) * kBand * 4);
    for (int top = 0; top < kHeight; top += kBand) {
        int bottom = std::min(top + kBand, kHeight);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    band[(std::size_t(y - top) * kWidth + x) * 4 + c] =
                        uint8_t(x * 3 + y * 5 + c * 71 + (x >> 7) * 11 + (y >> 6) * 13);
        GQRect rect{0, int16_t(top), kWidth, int16_t(bottom)};
        ASSERT_EQ(image.WriteRect(band.data(), kWidth * 4, &rect, 0x87, 1, 0), ImageOk);
    }
    ASSERT_EQ(image.FillRectColor(kColour, &kEdit, 0x07, 0), ImageOk);
    ASSERT_EQ(image.FillRectValue(0, &kEdit, 0x80, 0), ImageOk);

    TmmStats stats = TmmGetStats();
    EXPECT_LE(stats.residentCount, 64);
    EXPECT_GT(stats.spill[0].slotsUsed, 900u);  // 1,024 tiles in all
    for (int top = 0; top < kHeight; top += kBand) {
        int bottom = std::min(top + kBand, kHeight);
        GQRect rect{0, int16_t(top), kWidth, int16_t(bottom)};
        ASSERT_EQ(image.ReadRect(band.data(), kWidth * 4, &rect, 0x87, 1), ImageOk);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(band[(std::size_t(y - top) * kWidth + x) * 4 + c], Expected(x, y, c))
                        << x << "," << y << " byte " << c;
    }
    GQRect bounds;
    image.GetSelectionBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(image.Bounds()));
    EXPECT_EQ(image.GetSelectionTag(), 0u);
    long grown = ResidentKB() - before;
    RecordProperty("resident_growth_kb", std::to_string(grown));
    std::printf("resident memory grew by %ld KB for a budget of 3072 KB\n", grown);
}

// A copy whose source and result overrun the budget gives up the source tiles
// it has read, not the ones it has yet to read: nothing is read back. The
// turn reads each source tile several times, from neighbouring blocks.
TEST(TmmBigPicture, ACopyOverrunningTheBudgetGivesUpWhatItHasReadFirst)
{
    constexpr int kW = 1024, kH = 768;  // 48 tiles of RGB, its mask all selected
    zvtest::Bytes pixels(std::size_t(kW) * kH * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + i / 3001);
    const GQRect all{0, 0, kW, kH};
    GQXMemoryImage reference;
    ASSERT_EQ(reference.Create(ModeRGB, kW, kH, nullptr), ImageOk);
    ASSERT_EQ(reference.WriteRect(pixels.data(), kW * 3, &all, ChannelsRGB, 1, 0), ImageOk);
    // The plain copy needs 96 tiles, the turn about 120 (the turned picture's
    // white corners cost none).
    const struct {
        int angle;
        uint16_t budgetKB;
    } cases[] = {{0, 3072}, {125, 4800}};
    for (const auto [angle, budgetKB] : cases) {
        Stopper stop;
        ASSERT_EQ(Start(budgetKB), 0);
        GQXTmmImage source, copy;
        ASSERT_EQ(source.Create(ModeRGB, kW, kH, nullptr), ImageOk);
        ASSERT_EQ(source.WriteRect(pixels.data(), kW * 3, &all, ChannelsRGB, 1, 0), ImageOk);
        GQXRotatedImage turned, expected;
        ASSERT_EQ(turned.Attach(&source, int16_t(angle)), ImageOk);
        ASSERT_EQ(expected.Attach(&reference, int16_t(angle)), ImageOk);
        ASSERT_EQ(copy.CopyFrom(angle ? static_cast<GQXImage*>(&turned) : &source, nullptr), ImageOk);
        const TmmStats stats = TmmGetStats();
        EXPECT_EQ(stats.tilesRead, 0u) << angle;
        if (angle == 0) {
            EXPECT_EQ(stats.tilesWritten, 48u + 48u - 64u);  // the excess, once each
        } else {
            EXPECT_GT(stats.tilesWritten, 0u) << "the turn overran the budget";
        }
        GQXImage& want = angle ? static_cast<GQXImage&>(expected) : reference;
        EXPECT_EQ(zvtest::ReadAll(copy, ChannelsRGB, 3), zvtest::ReadAll(want, ChannelsRGB, 3)) << angle;
    }
}
