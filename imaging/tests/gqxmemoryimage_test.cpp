#include "gqpalette.h"
#include "gqxmemoryimage.h"

#include "platform/system/memory.h"
#include "platform/testing/blockpoolon.h"
#include "platform/testing/pagemappings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
GQRect R(int l, int t, int r, int b) { return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }
}

TEST(MemoryImage, RowLayoutByMode)
{
    GQPalette palette(2);
    struct {
        ColourMode mode;
        int width;
        int rowBytes;
        ChannelMask channels;
    } cases[] = {
        {ModeBilevel, 9, 2, 0x01}, {ModeGray, 9, 9, 0x01},   {ModeIndexed, 9, 9, 0x01},
        {ModeRGB, 9, 27, 0x07},    {ModeBGR, 9, 27, 0x07},   {ModeCMYK, 9, 36, 0x0F},
        {ModeYCC, 9, 9, 0x01},     {ModeHSV, 9, 9, 0x01},
    };
    for (auto& c : cases) {
        GQXMemoryImage image;
        ASSERT_EQ(image.Create(c.mode, int16_t(c.width), 2, &palette), ImageOk) << c.mode;
        EXPECT_EQ(image.RowBytes(), c.rowBytes) << c.mode;
        EXPECT_EQ(image.ChannelFlags(), c.channels) << c.mode;
        EXPECT_EQ(image.Palette() != nullptr, c.mode == ModeIndexed) << c.mode;
    }
}

TEST(MemoryImage, BilevelReadsAlignToTheTopBit)
{
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeBilevel, 9, 1, nullptr), ImageOk);
    uint8_t row[2] = {0b10110010, 0b10000000}; // pixels 0..8
    GQRect all = R(0, 0, 9, 1);
    ASSERT_EQ(image.WriteRect(row, 2, &all, ChannelsGray, 1, 0), ImageOk);
    uint8_t out[2] = {0, 0};
    GQRect part = R(3, 0, 9, 1); // pixels 3..8: 1 0 0 1 0 1
    ASSERT_EQ(image.ReadRect(out, 2, &part, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(out[0] & 0xFC, 0b10010100);
    // Writing bits 2..4 keeps the bits around them.
    uint8_t ones = 0xE0;
    GQRect mid = R(2, 0, 5, 1);
    ASSERT_EQ(image.WriteRect(&ones, 1, &mid, ChannelsGray, 1, 0), ImageOk);
    ASSERT_EQ(image.ReadRect(out, 2, &all, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(out[0], 0b10111010);
    EXPECT_EQ(out[1] & 0x80, 0x80);
    // Reading with a left edge outside shifts the bits into place, white before.
    GQRect shifted = R(-3, 0, 5, 1);
    ASSERT_EQ(image.ReadRect(out, 2, &shifted, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(out[0], 0b11110111);
}

TEST(MemoryImage, NewImageReadsAsItsBackground)
{
    GQXMemoryImage image;
    image.SetBackground(0x40);
    ASSERT_EQ(image.Create(ModeRGB, 3, 2, nullptr), ImageOk);
    std::vector<uint8_t> out(18, 0);
    GQRect all = image.Bounds();
    ASSERT_EQ(image.ReadRect(out.data(), 9, &all, ChannelsRGB, 1), ImageOk);
    EXPECT_EQ(out, std::vector<uint8_t>(18, 0x40));
    // No mask plane: it reads as nothing selected, and more planes than the
    // rows hold are refused rather than read past the row.
    ASSERT_EQ(image.ReadRect(out.data(), 3, &all, ChannelMaskPlane, 1), ImageOk);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(image.ReadRect(out.data(), 12, &all, ChannelsCMYK, 1), ImageBadArgument);
}

// The background of a new image is laid down lazily, but whatever order the
// writes come in, every row not written reads as the background it had when
// created: rows written whole from the top, a gap, a part of a row, a later
// change of background, a copy.
TEST(MemoryImage, RowsNotWrittenReadAsTheBackground)
{
    struct Write {
        int left, top, right, bottom;
    };
    struct Case {
        const char* what;
        std::vector<Write> writes;
        bool copy;
    } cases[] = {
        {"whole rows from the top", {{0, 0, 3, 1}, {0, 1, 3, 2}}, false},
        {"whole rows, overlapping", {{0, 0, 3, 2}, {0, 1, 3, 3}}, false},
        {"a gap above", {{0, 2, 3, 4}}, false},
        {"part of a row", {{0, 0, 3, 1}, {1, 1, 2, 2}}, false},
        {"then whole rows again", {{1, 0, 2, 1}, {0, 0, 3, 2}}, false},
        {"a copy", {{0, 0, 3, 1}}, true},
    };
    for (const Case& c : cases) {
        GQXMemoryImage image;
        image.SetBackground(0x40);
        ASSERT_EQ(image.Create(ModeGray, 3, 4, nullptr), ImageOk) << c.what;
        std::vector<uint8_t> expected(12, 0x40);
        for (const Write& w : c.writes) {
            uint8_t px[12];
            for (int i = 0; i < 12; ++i)
                px[i] = uint8_t(w.top * 16 + i + 1);
            GQRect rect = R(w.left, w.top, w.right, w.bottom);
            ASSERT_EQ(image.WriteRect(px, 3, &rect, ChannelsGray, 1, 0), ImageOk) << c.what;
            for (int y = w.top; y < w.bottom; ++y)
                for (int x = w.left; x < w.right; ++x)
                    expected[std::size_t(y) * 3 + x] = px[(y - w.top) * 3 + (x - w.left)];
        }
        image.SetBackground(0x99); // the rows owe the background they were made with
        std::unique_ptr<GQXImage> copy(c.copy ? image.Clone() : nullptr);
        GQXImage& read = c.copy ? *copy : image;
        std::vector<uint8_t> out(12, 0);
        GQRect all = R(0, 0, 3, 4);
        ASSERT_EQ(read.ReadRect(out.data(), 3, &all, ChannelsGray, 1), ImageOk) << c.what;
        EXPECT_EQ(out, expected) << c.what;
    }
}

TEST(MemoryImage, ClonesAndOutOfMemory)
{
    GQXMemoryImage never;
    std::unique_ptr<GQXImage> empty(never.Clone());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(static_cast<GQXMemoryImage*>(empty.get())->HasPixels());

    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeGray, 2, 2, nullptr), ImageOk);
    uint8_t px[4] = {1, 2, 3, 4};
    GQRect all = image.Bounds();
    image.WriteRect(px, 2, &all, ChannelsGray, 1, 0);
    std::unique_ptr<GQXImage> copy(image.Clone());
    ASSERT_TRUE(copy);
    uint8_t out[4] = {};
    copy->ReadRect(out, 2, &all, ChannelsGray, 1);
    EXPECT_EQ(out[3], 4);

    // A clone whose pixels cannot be copied is no clone.
    platform::FailAllocationsAfter(0);
    GQXImage* failed = image.Clone();
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(failed, nullptr);

    GQXMemoryImage big;
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(big.Create(ModeRGB, 100, 100, nullptr), ImageNoMemory);
    platform::FailAllocationsAfter(-1);
    EXPECT_FALSE(big.HasPixels());

    GQPalette palette(4);
    platform::FailAllocationsAfter(1); // pixels yes, palette no
    EXPECT_EQ(big.Create(ModeIndexed, 10, 10, &palette), ImageNoMemory);
    platform::FailAllocationsAfter(-1);
    EXPECT_FALSE(big.HasPixels());
}

// A 12-megapixel picture's pixels are one 2 MB-aligned mapping advised for
// huge pages, given back when the image is released; a small one's come from
// the allocation door's pool.
TEST(MemoryImage, PicturePixelsLiveOnHugePages)
{
    // The 2 MB-aligned mappings of a size.
    auto alignedOfSize = [](std::size_t bytes) {
        std::vector<zvtest::Mapping> found;
        const std::size_t rounded = (bytes + platform::HugePageBytes - 1) / platform::HugePageBytes *
                                    platform::HugePageBytes;
        for (const zvtest::Mapping& m : zvtest::Mappings())
            if (m.bytes == rounded && m.start % platform::HugePageBytes == 0)
                found.push_back(m);
        return found;
    };
    const std::size_t pictureBytes = std::size_t(4000) * 3000 * 3;
    ASSERT_TRUE(alignedOfSize(pictureBytes).empty());
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 4000, 3000, nullptr), ImageOk);
    std::vector<zvtest::Mapping> pixels = alignedOfSize(pictureBytes);
    ASSERT_EQ(pixels.size(), 1u);
    if (zvtest::HugePagesOffered()) {
        EXPECT_TRUE(pixels[0].hugePagesAdvised);
    }
    image.Release();
    EXPECT_TRUE(alignedOfSize(pictureBytes).empty());

    // 800 x 600 RGB is under 2 MB: it shares a run of the pool.
    zvtest::BlockPoolOn pool;
    const std::size_t pooled = platform::PooledBytesInUse();
    GQXMemoryImage small;
    ASSERT_EQ(small.Create(ModeRGB, 800, 600, nullptr), ImageOk);
    EXPECT_GE(platform::PooledBytesInUse(), pooled + 800 * 600 * 3);
    small.Release();
    EXPECT_EQ(platform::PooledBytesInUse(), pooled);
}
