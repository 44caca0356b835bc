/*
 * Checks nearest-neighbour and bilinear scaling against index and weight tables, hand-worked
 * pixels and a per-pixel reference. Destination position i reads source position floor(i * s / d),
 * and a bilinear weight in 128ths says how much that sample counts against its right or lower
 * neighbour. Since those neighbours are read too, the bilinear sources here carry one column and
 * one row more than the size given to the engine. A block is passed with its source pointer
 * already at its first source column and row, together with those two positions as numbers.
 */
#include "gqxbilinearinterp.h"
#include "gqxresample.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;
using U32s = std::vector<uint32_t>;

U32s Indices(uint32_t d, uint32_t s)
{
    GQXResample engine(d, s);
    U32s out;
    for (uint32_t i = 0; i < d; ++i)
        out.push_back(engine.Index(i));
    return out;
}

U32s Weights(uint32_t d, uint32_t s)
{
    // The 1 to 1 height leaves only the column scaling to matter.
    GQXBiLinearInterp engine(d, 1, s, 1);
    U32s out;
    for (uint32_t i = 0; i < d; ++i)
        out.push_back(engine.ColumnWeight(i));
    return out;
}
} // namespace

TEST(Resampling, IndexAndWeightTables)
{
    // The fraction is truncated before it is taken from 128. For 3 from 4, pixel 1 falls at 4/3:
    // index 1, weight 128 - floor(128 / 3) = 128 - 42 = 86. Pixel 2 falls at 8/3: index 2, weight
    // 128 - 85 = 43.
    struct {
        uint32_t d, s;
        U32s indices, weights;
    } cases[] = {
        {4, 4, {0, 1, 2, 3}, {128, 128, 128, 128}},
        {8, 4, {0, 0, 1, 1, 2, 2, 3, 3}, {128, 64, 128, 64, 128, 64, 128, 64}},
        {4, 8, {0, 2, 4, 6}, {128, 128, 128, 128}},
        {3, 4, {0, 1, 2}, {128, 86, 43}},
        {5, 2, {0, 0, 0, 1, 1}, {128, 77, 26, 103, 52}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << " from " << c.s);
        EXPECT_EQ(Indices(c.d, c.s), c.indices);
        EXPECT_EQ(Weights(c.d, c.s), c.weights);
    }
}

TEST(Resampling, SourceSpansCoverTheLastSamplesNeighbours)
{
    uint32_t first, span;
    GQXResample halving(4, 8);
    // The four pixels have source indices 0, 2, 4 and 6; the span reaches two samples past the
    // last index here, but only one past it when enlarging.
    halving.GetSourceSpan(&first, &span, 0, 4);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(span, 9u); // 6 - 0 + 1 + 2
    GQXResample enlarging(8, 4);
    enlarging.GetSourceSpan(&first, &span, 0, 1);
    EXPECT_EQ(span, 2u); // the pixel and its right neighbour
    // Pixel 3 maps to floor(3 * 4 / 8) = 1.
    enlarging.GetSourceSpan(&first, &span, 3, 2);
    EXPECT_EQ(first, 1u);

    GQXBiResample block(8, 8, 4, 4);
    uint32_t x0, xSpan, y0, ySpan;
    // Columns 3 to 7 map to source columns 1 to 3, and one neighbour makes the span 4. Rows 0 to 7
    // map to rows 0 to 3, which gives 5 in the same way.
    block.GetSourceRect(&x0, &xSpan, &y0, &ySpan, 3, 5, 0, 8);
    EXPECT_EQ(x0, 1u);
    EXPECT_EQ(xSpan, 4u);
    EXPECT_EQ(y0, 0u);
    EXPECT_EQ(ySpan, 5u);
}

TEST(Resampling, NearestNeighbourBlockStartsAtItsOwnSourceColumn)
{
    // Source 4 x 2 of pixels 10 * y + x; destination 8 x 4, block from x = 3.
    Bytes source;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.push_back(uint8_t(10 * y + x));
    GQXBiResample engine(8, 4, 4, 2);
    // 0xEE does not occur in the source, so a byte the engine leaves unwritten shows up in the
    // comparison.
    Bytes out(5 * 4, 0xEE);
    // The source block starts at column 1: its pointer addresses that column.
    engine.Resample(out.data(), 3, 5, 0, 4, 5, source.data() + 1, 1, 0, 4, ChannelsGray);
    // Columns 3 to 7 halve to 1, 2, 2, 3, 3, and each of the two source rows serves two
    // destination rows.
    EXPECT_EQ(out, (Bytes{1, 2, 2, 3, 3, 1, 2, 2, 3, 3, 11, 12, 12, 13, 13, 11, 12, 12, 13, 13}));
}

TEST(Resampling, BilinearAtEqualSizeCopiesAndDoublingBlendsHalves)
{
    // Equal sizes: weights 128 give the upper-left sample exactly; the
    // neighbours (a copied last column and row here) get weight 0.
    const Bytes rgb = {10, 20, 30, 40, 50, 60, 40, 50, 60, 70, 80, 90, 100, 110, 120, 100, 110, 120,
                       70, 80, 90, 100, 110, 120, 100, 110, 120};
    GQXBiLinearInterp same(2, 2, 2, 2);
    Bytes out(12);
    // The source stride of 9 is three RGB pixels, because the copied neighbour column is part of
    // each row.
    same.Resample(out.data(), 0, 2, 0, 2, 6, rgb.data(), 0, 0, 9, ChannelsRGB);
    EXPECT_EQ(out, (Bytes{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));

    // Doubling a row: pixel 1 is (64 * p0 + 64 * p1) >> 7, each pass truncated.
    const Bytes row = {0, 101, 200, 200, 0, 101, 200, 200};
    // The engine is told of one source row, but destination row 1 has its lower neighbour in the
    // second stored row. That row is a copy, so blending down changes nothing.
    GQXBiLinearInterp doubling(6, 2, 3, 1);
    Bytes doubled(12);
    doubling.Resample(doubled.data(), 0, 6, 0, 2, 6, row.data(), 0, 0, 4, ChannelsGray);
    EXPECT_EQ(Bytes(doubled.begin(), doubled.begin() + 6), (Bytes{0, 50, 101, 150, 200, 200}));
}

TEST(Resampling, EnginesWithoutTablesComputeTheSameResults)
{
    Bytes source(9 * 7);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 53);
    // Builds the engine with allocations refused or allowed, then scales the same source.
    auto run = [&](bool starved) {
        if (starved)
            platform::FailAllocationsAfter(0);
        GQXBiLinearInterp engine(5, 4, 7, 6);
        // The limit is lifted as soon as the constructor is done, so only the engine's own set-up
        // is starved. Each run leaves allocations working, so the two may be evaluated in either
        // order.
        platform::FailAllocationsAfter(-1);
        Bytes out(20);
        engine.Resample(out.data(), 0, 5, 0, 4, 5, source.data(), 0, 0, 9, ChannelsGray);
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

TEST(Resampling, BilinearBlocksFollowThePerPixelRuleAtAnySizeOffsetAndPixelWidth)
{
    // The rule of the header, pixel by pixel, on the whole source grid.
    auto expected = [](const Bytes& src, uint32_t stride, int n, uint32_t dw, uint32_t dh, uint32_t sw, uint32_t sh,
                       uint32_t x, uint32_t y, int c) {
        // The product is formed in 64 bits so that position times size cannot overflow before the
        // division.
        const uint32_t sx = uint32_t(uint64_t(x) * sw / dw), sy = uint32_t(uint64_t(y) * sh / dh);
        const int wx = BilinearWeight(x, dw, sw), wy = BilinearWeight(y, dh, sh);
        auto at = [&](uint32_t col, uint32_t row) { return int(src[row * stride + col * uint32_t(n) + uint32_t(c)]); };
        // Each pass drops its fraction before the next one starts, and merging the shifts would
        // change results. With all weights 64 and samples 0, 101 above 1, 102, top is 50 and
        // bottom 51, which blend to 50; one shift at the end would give 51.
        const int top = (wx * at(sx, sy) + (128 - wx) * at(sx + 1, sy)) >> 7;
        const int bottom = (wx * at(sx, sy + 1) + (128 - wx) * at(sx + 1, sy + 1)) >> 7;
        return uint8_t((wy * top + (128 - wy) * bottom) >> 7);
    };
    struct {
        uint32_t dw, dh, sw, sh;
    } sizes[] = {
        {740, 555, 768, 576}, // a print's reduction: rows skip now and then, rows wider than a strip
        {1100, 9, 300, 2},    // enlarging: destination rows share their source rows
        {5, 4, 7, 6},
        {3, 40, 12, 160},     // every destination row a new pair of source rows
    };
    const ChannelMask masks[] = {ChannelsGray, ChannelsRGB, ChannelsCMYK, ChannelsCMYK | ChannelMaskPlane};
    for (const auto& size : sizes) {
        for (ChannelMask mask : masks) {
            // Each channel bit in the mask stands for one byte of the pixel.
            const int n = __builtin_popcount(mask);
            // The source with the right and lower neighbours of its last samples.
            const uint32_t stride = (size.sw + 1) * uint32_t(n);
            Bytes src(std::size_t(stride) * (size.sh + 1));
            // Scatters the values so that a read from a wrong column, row or channel is likely to
            // give a different byte.
            for (std::size_t i = 0; i < src.size(); ++i)
                src[i] = uint8_t((i * 2654435761u) >> 13);
            GQXBiLinearInterp engine(size.dw, size.dh, size.sw, size.sh);
            // The whole grid, and a block inside it read from the source block it starts at.
            const uint32_t blocks[][4] = {{0, 0, size.dw, size.dh},
                                          {size.dw / 3, size.dh / 2, size.dw - size.dw / 3, size.dh - size.dh / 2}};
            for (const auto& b : blocks) {
                SCOPED_TRACE(testing::Message() << size.dw << "x" << size.dh << " from " << size.sw << "x" << size.sh
                                                << ", " << n << " bytes a pixel, block at " << b[0] << "," << b[1]);
                // The source block starts where the rule puts its first pixel. For 740 from 768,
                // the inner block starts at column 246, which maps to floor(246 * 768 / 740) =
                // 255.
                const uint32_t sx = uint32_t(uint64_t(b[0]) * size.sw / size.dw);
                const uint32_t sy = uint32_t(uint64_t(b[1]) * size.sh / size.dh);
                // Three spare bytes a row make the output stride differ from the row's width, so
                // an engine that assumed packed rows would fail.
                const int32_t outStride = int32_t(b[2]) * n + 3;
                Bytes out(std::size_t(outStride) * b[3]);
                engine.Resample(out.data(), b[0], b[2], b[1], b[3], outStride, src.data() + sy * stride + sx * uint32_t(n),
                                sx, sy, int32_t(stride), mask);
                // Mismatches are counted, so a broken block gives one failure instead of one for
                // each byte.
                int wrong = 0;
                // The reference takes positions on the whole grid, b[0] + x and b[1] + y: a block
                // must give the same pixels as the full image does there.
                for (uint32_t y = 0; y < b[3]; ++y)
                    for (uint32_t x = 0; x < b[2]; ++x)
                        for (int c = 0; c < n; ++c)
                            wrong += out[y * uint32_t(outStride) + x * uint32_t(n) + uint32_t(c)] !=
                                     expected(src, stride, n, size.dw, size.dh, size.sw, size.sh, b[0] + x, b[1] + y, c);
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}
