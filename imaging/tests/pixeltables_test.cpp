/*
 * Checks the clamp, blend weight and channel count lookups at their edges, and that the byte
 * helpers change exactly the bytes asked for.
 */
#include "pixeltables.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PixelTables, ClampSaturatesAcrossItsRange)
{
    // The pointer has to lie inside its table, not at the start, since indices down to -512 are
    // used.
    const uint8_t* clamp = ClampTable();
    struct {
        int in, out;
    } cases[] = {{-512, 0}, {-1, 0}, {0, 0}, {77, 77}, {255, 255}, {256, 255}, {639, 255}};
    for (auto& c : cases)
        EXPECT_EQ(clamp[c.in], c.out) << c.in;
}

TEST(PixelTables, BlendWeightsAndChannelCounts)
{
    const uint16_t* w = BlendWeightTable();
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[127], 127);
    // From 128 up the weight is one more than the mask, so 255 gives 256 and a shift by 8 loses
    // nothing.
    EXPECT_EQ(w[128], 129);
    EXPECT_EQ(w[255], 256);
    EXPECT_EQ(ChannelCount(0x00), 0);
    EXPECT_EQ(ChannelCount(0x0F), 4);
    EXPECT_EQ(ChannelCount(0x87), 4);
    EXPECT_EQ(ChannelCount(0x8F), 5);
    EXPECT_EQ(ChannelCount(0x0107), 4); // the next byte counts too
}

TEST(PixelTables, ByteHelpersTouchExactlyN)
{
    for (std::size_t n : {0, 1, 3, 4, 5}) {
        std::vector<uint8_t> dst(8, 0xAA), src(8, 0x11);
        CopyBytes(dst.data(), src.data(), n);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(dst[i], i < n ? 0x11 : 0xAA) << n;
        FillBytes(dst.data(), 0x22, n);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(dst[i], i < n ? 0x22 : 0xAA) << n;
    }
    uint8_t overlap[6] = {1, 2, 3, 4, 5, 6};
    // A plain forward copy would smear the first byte and give 1, 1, 1, 1, 1, 6.
    MoveBytes(overlap + 1, overlap, 4);
    EXPECT_EQ(std::vector<uint8_t>(overlap, overlap + 6), (std::vector<uint8_t>{1, 1, 2, 3, 4, 6}));
}
