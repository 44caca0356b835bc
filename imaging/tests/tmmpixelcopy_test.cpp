/*
 * Checks the pixel-moving routines byte by byte against positions worked out with plain division
 * and remainder. Each buffer has guard bytes on both sides of the pixels, filled with a known
 * value, so a write that runs over either end is caught. The first test moves pixels between
 * layouts of different spacing; the second splits masked pixels into two rows and joins those same
 * rows again, so its join depends on the split before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tmmpixelcopy.h"

// Every layout against a byte-by-byte reference, for counts around the widths
// of the faster paths: the moved bytes arrive, and nothing outside the pixels
// moves (only the gaps between pixels of the destination may change).
TEST(TmmPixelCopy, EveryLayoutMovesExactlyItsPixels)
{
    // A step is the distance from one pixel's start to the next; where it exceeds bytes, the rest
    // is a gap.
    struct Layout {
        int bytes, dstStep, srcStep;
    };
    for (Layout l : {Layout{1, 1, 4}, Layout{1, 4, 1}, Layout{3, 3, 4}, Layout{3, 4, 3}, Layout{4, 4, 5},
                     Layout{4, 5, 4}, Layout{1, 1, 2}, Layout{1, 2, 1}, Layout{3, 3, 3}, Layout{2, 7, 3}}) {
        for (int count = 0; count <= 40; ++count) {
            const int guard = 24;
            std::vector<uint8_t> src(guard * 2 + std::size_t(count) * l.srcStep + 8);
            // 37 is odd, so values repeat only after 256 bytes. The largest source is 40 * 5 + 56
            // = 256 bytes, so no two of its bytes are equal and a byte from a wrong place cannot
            // match.
            for (std::size_t i = 0; i < src.size(); ++i)
                src[i] = uint8_t(i * 37 + 11);
            std::vector<uint8_t> dst(guard * 2 + std::size_t(count) * l.dstStep + 8, 0xA5);
            std::vector<uint8_t> before = dst;
            TmmMovePixels(dst.data() + guard, l.dstStep, src.data() + guard, l.srcStep, l.bytes, count);
            for (int i = 0; i < int(dst.size()); ++i) {
                int at = i - guard;
                // Positions before the first pixel need their own case because division truncates
                // towards zero: -1 / 4 is 0 and -1 % 4 is -1, which would pass for a byte of pixel
                // 0.
                int pixel = at >= 0 ? at / l.dstStep : -1;
                int offset = at >= 0 ? at % l.dstStep : -1;
                bool moved = pixel >= 0 && pixel < count && offset < l.bytes;
                // The protected area begins right after the last pixel's own bytes, not after its
                // step. With 2 pixels of 3 bytes at step 4 it starts at byte 7, while byte 3, a
                // gap between pixels, may change. With count 0 it covers the whole buffer.
                bool outside = at < 0 || at >= (count - 1) * l.dstStep + l.bytes;
                uint8_t expected = moved ? src[guard + pixel * l.srcStep + offset] : before[i];
                if (moved || outside) {
                    ASSERT_EQ(dst[i], expected)
                        << l.bytes << "/" << l.dstStep << "/" << l.srcStep << " count " << count << " byte " << at;
                }
            }
        }
    }
}

// Pixels with their mask byte first, split into colour and mask rows and joined
// back, against a byte-by-byte reference: every colour width, counts on both
// sides of the 32-pixel steps of the faster path, and unaligned rows. Nothing
// outside the rows moves.
TEST(TmmPixelCopy, MaskedPixelsSplitAndJoinExactly)
{
    const int guard = 40;
    for (int colourBytes = 1; colourBytes <= 4; ++colourBytes) {
        const int step = colourBytes + 1;
        for (int count : {0, 1, 5, 31, 32, 33, 63, 64, 65, 96, 127, 128, 129, 200}) {
            for (int offset : {0, 1, 3}) {
                std::vector<uint8_t> pixels(2 * guard + std::size_t(count) * step);
                // These buffers exceed 256 bytes, so i >> 8 shifts the pattern in each further run
                // of 256.
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = uint8_t(i * 37 + 11 + (i >> 8));
                std::vector<uint8_t> colour(2 * guard + std::size_t(count) * colourBytes, 0xA5);
                std::vector<uint8_t> mask(2 * guard + std::size_t(count), 0x5A);
                // All the rows start at the same offset into their buffers, and at least 37 guard
                // bytes remain behind them.
                const int start = guard + offset;
                TmmSplitMaskedPixels(colour.data() + start, mask.data() + start, pixels.data() + start, colourBytes,
                                     count);
                for (int i = 0; i < int(colour.size()); ++i) {
                    int at = i - start;
                    bool inside = at >= 0 && at < count * colourBytes;
                    // With 3 colour bytes, colour byte 4 is the second of pixel 1: 4 / 3 * 4 + 1 +
                    // 4 % 3 = 6, where the 1 steps over the mask byte.
                    uint8_t expected = inside ? pixels[start + at / colourBytes * step + 1 + at % colourBytes] : 0xA5;
                    ASSERT_EQ(colour[i], expected) << colourBytes << " bytes, count " << count << " colour byte " << at;
                }
                for (int i = 0; i < int(mask.size()); ++i) {
                    int at = i - start;
                    uint8_t expected = at >= 0 && at < count ? pixels[start + at * step] : 0x5A;
                    ASSERT_EQ(mask[i], expected) << colourBytes << " bytes, count " << count << " mask byte " << at;
                }

                std::vector<uint8_t> joined(pixels.size(), 0xC3);
                // The asserts above have already verified both input rows, so a mismatch from here
                // on comes from the join.
                TmmJoinMaskedPixels(joined.data() + start, colour.data() + start, mask.data() + start, colourBytes,
                                    count);
                for (int i = 0; i < int(joined.size()); ++i) {
                    int at = i - start;
                    // Joined and original pixels start at the same index, so pixels[i] is the
                    // expected byte directly.
                    uint8_t expected = at >= 0 && at < count * step ? pixels[i] : 0xC3;
                    ASSERT_EQ(joined[i], expected) << colourBytes << " bytes, count " << count << " byte " << at;
                }
            }
        }
    }
}
