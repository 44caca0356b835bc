/*
 * Checks row-level pixel routines on a few bytes whose results can be followed by hand: blending
 * and copying under a mask, moving runs of bits, mirroring, turning, and fitting a size into a
 * rectangle. Some calls work on the output of the one before, so their order matters.
 */
#include "pixelrows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;
GQRect R(int l, int t, int r, int b) { return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }
} // namespace

TEST(PixelRows, BlendByMask)
{
    Bytes dst = {100, 100, 100}, src = {200, 200, 200}, mask = {255, 0, 128};
    // Mask 128 counts as 129 parts in 256, giving (25800 + 12700) >> 8 = 150; 255 counts as 256,
    // so it copies the source exactly.
    BlendRowByMask(dst.data(), src.data(), mask.data(), 3, 0x01, true);
    EXPECT_EQ(dst, (Bytes{200, 100, (200 * 129 + 100 * 127) >> 8}));
    Bytes keep = {100, 100};
    Bytes protect = {255, 0};
    // With false the mask protects: 255 keeps the 100 and 0 lets the 200 in.
    BlendRowByMask(keep.data(), src.data(), protect.data(), 2, 0x01, false);
    EXPECT_EQ(keep, (Bytes{100, 200}));
}

TEST(PixelRows, MaskedBitsAndPackedRuns)
{
    uint8_t dst = 0x00, src = 0xFF, mask = 0xF0;
    MaskedCopyBits(&dst, &src, &mask, 8, false);
    EXPECT_EQ(dst, 0x0F);
    // True copies where the mask is 1, adding the high half to the 0x0F left by the call before.
    MaskedCopyBits(&dst, &src, &mask, 8, true);
    EXPECT_EQ(dst, 0xFF);

    const uint8_t row[3] = {0b00011011, 0b11000110, 0b10000000};
    uint8_t out[2] = {0xFF, 0xFF};
    CopyBitsOut(out, row, 3, 13); // bits 3..12: 1101111000
    EXPECT_EQ(out[0], 0b11011110);
    EXPECT_EQ(out[1] & 0xC0, 0b00000000);
    EXPECT_EQ(out[1] & 0x3F, 0x3F); // beyond the run: kept
    uint8_t into[2] = {0x00, 0x00};
    const uint8_t ones[1] = {0xFF};
    // The end is exclusive, so six bits go in: 5 to 7 end the first byte, 8 to 10 begin the
    // second.
    CopyBitsIn(into, 5, 11, ones);
    EXPECT_EQ(into[0], 0b00000111);
    EXPECT_EQ(into[1], 0b11100000);
}

TEST(PixelRows, MirrorsFlipsAndTurns)
{
    Bytes row = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ReverseRow(row.data(), 3, 0x07);
    EXPECT_EQ(row, (Bytes{7, 8, 9, 4, 5, 6, 1, 2, 3})); // the middle pixel stays

    Bytes rows = {1, 2, 0, 3, 4, 0, 5, 6, 0}; // three rows of two, stride 3
    FlipRowsInPlace(rows.data(), 3, 3, 2);
    EXPECT_EQ(rows, (Bytes{5, 6, 0, 3, 4, 0, 1, 2, 0}));
    // The input is the flipped rows: reversing their order gives 1 2, 3 4, 5 6, then each row is
    // reversed.
    Rotate180Rows(rows.data(), 3, R(0, 0, 2, 3), 0x01);
    EXPECT_EQ(rows, (Bytes{2, 1, 0, 4, 3, 0, 6, 5, 0}));

    // 3 x 2 source: a b c / d e f
    const Bytes src = {'a', 'b', 'c', 'd', 'e', 'f'};
    Bytes right(6), left(6);
    RotateRight(right.data(), 2, src.data(), 3, 3, 2, 1);
    EXPECT_EQ(right, (Bytes{'d', 'a', 'e', 'b', 'f', 'c'}));
    RotateLeft(left.data(), 2, src.data(), 3, 3, 2, 1);
    EXPECT_EQ(left, (Bytes{'c', 'f', 'b', 'e', 'a', 'd'}));

    Bytes rgb = {1, 2, 3, 4, 5, 6};
    SwapRedBlue(rgb.data(), 2, 0x07);
    EXPECT_EQ(rgb, (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(PixelRows, FitSizeInRect)
{
    struct {
        GQRect in;
        int w, h;
        GQRect out;
    } cases[] = {
        {R(0, 0, 100, 100), 200, 100, R(0, 25, 100, 75)},
        {R(0, 0, 100, 100), 100, 200, R(25, 0, 75, 100)},
        {R(10, 10, 110, 60), 100, 100, R(35, 10, 85, 60)},
        {R(0, 0, 100, 100), 0, 100, R(0, 0, 100, 100)}, // empty size: unchanged
        {R(0, 0, 100, 100), 100, 0, R(0, 0, 100, 100)},
        {R(0, 0, 0, 0), 100, 50, R(0, 0, 0, 0)},
    };
    for (auto& c : cases) {
        // The size is scaled to fit and centred: 200 x 100 in a 100 square becomes 100 x 50, with
        // (100 - 50) / 2 = 25 left above.
        GQRect r = c.in;
        FitSizeInRect(&r, c.w, c.h);
        EXPECT_TRUE(r.Equals(c.out)) << c.w << "x" << c.h << " -> " << r.left << "," << r.top << "," << r.right
                                     << "," << r.bottom;
    }
}
