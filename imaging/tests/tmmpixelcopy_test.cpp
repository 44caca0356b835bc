#include <gtest/gtest.h>

#include <vector>

#include "tmmpixelcopy.h"

// Every layout against a byte-by-byte reference, for counts around the widths
// of the faster paths: the moved bytes arrive, and nothing outside the pixels
// moves (only the gaps between pixels of the destination may change).
TEST(TmmPixelCopy, EveryLayoutMovesExactlyItsPixels)
{
    struct Layout {
        int bytes, dstStep, srcStep;
    };
    for (Layout l : {Layout{1, 1, 4}, Layout{1, 4, 1}, Layout{3, 3, 4}, Layout{3, 4, 3}, Layout{4, 4, 5},
                     Layout{4, 5, 4}, Layout{1, 1, 2}, Layout{1, 2, 1}, Layout{3, 3, 3}, Layout{2, 7, 3}}) {
        for (int count = 0; count <= 40; ++count) {
            const int guard = 24;
            std::vector<uint8_t> src(guard * 2 + std::size_t(count) * l.srcStep + 8);
            for (std::size_t i = 0; i < src.size(); ++i)
                src[i] = uint8_t(i * 37 + 11);
            std::vector<uint8_t> dst(guard * 2 + std::size_t(count) * l.dstStep + 8, 0xA5);
            std::vector<uint8_t> before = dst;
            TmmMovePixels(dst.data() + guard, l.dstStep, src.data() + guard, l.srcStep, l.bytes, count);
            for (int i = 0; i < int(dst.size()); ++i) {
                int at = i - guard;
                int pixel = at >= 0 ? at / l.dstStep : -1;
                int offset = at >= 0 ? at % l.dstStep : -1;
                bool moved = pixel >= 0 && pixel < count && offset < l.bytes;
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
