#include "gqxbilinearinterp.h"

#include <algorithm>

#include "pixeltables.h"

#include "platform/system/memory.h"

GQXBiLinearInterp::GQXBiLinearInterp(uint32_t destinationWidth, uint32_t destinationHeight, uint32_t sourceWidth,
                                     uint32_t sourceHeight)
    : GQXBiResample(destinationWidth, destinationHeight, sourceWidth, sourceHeight),
      columnWeights_(static_cast<uint8_t*>(platform::Allocate(destinationWidth + destinationHeight))),
      rowWeights_(columnWeights_ ? columnWeights_ + destinationWidth : nullptr)
{
    if (!columnWeights_)
        return;
    for (uint32_t i = 0; i < destinationWidth_; ++i)
        columnWeights_[i] = BilinearWeight(i, destinationWidth_, sourceWidth_);
    for (uint32_t j = 0; j < destinationHeight_; ++j)
        rowWeights_[j] = BilinearWeight(j, destinationHeight_, sourceHeight_);
}

GQXBiLinearInterp::~GQXBiLinearInterp() { platform::Release(columnWeights_); }

void GQXBiLinearInterp::Resample(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth,
                                 uint32_t destinationY, uint32_t destinationHeight, int32_t destinationStride,
                                 const uint8_t* source, uint32_t sourceX, uint32_t sourceY, int32_t sourceStride,
                                 ChannelMask mask)
{
    // Kernels with the pixel width known at compile time; 0: any width.
    using Kernel = void (GQXBiLinearInterp::*)(uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, int32_t,
                                               const uint8_t*, uint32_t, uint32_t, int32_t, int);
    static constexpr Kernel kernels[] = {&GQXBiLinearInterp::ResampleBlock<0>, &GQXBiLinearInterp::ResampleBlock<1>,
                                         &GQXBiLinearInterp::ResampleBlock<2>, &GQXBiLinearInterp::ResampleBlock<3>,
                                         &GQXBiLinearInterp::ResampleBlock<4>};
    const int n = ChannelCount(mask);
    (this->*kernels[n >= 1 && n <= 4 ? n : 0])(destination, destinationX, destinationWidth, destinationY,
                                                destinationHeight, destinationStride, source, sourceX, sourceY,
                                                sourceStride, n);
}

// N > 0: the pixel width known at compile time; 0: bytesPerPixel. A source
// row's horizontal pass serves both destination rows that blend it (the lower
// row of one is mostly the upper row of the next), so each pass is kept while
// it is still needed. The columns go in strips so that the passes and the
// column table fit on the stack.
template <int N>
void GQXBiLinearInterp::ResampleBlock(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth,
                                      uint32_t destinationY, uint32_t destinationHeight, int32_t destinationStride,
                                      const uint8_t* source, uint32_t sourceX, uint32_t sourceY,
                                      int32_t sourceStride, int bytesPerPixel)
{
    constexpr uint32_t kStripBytes = 2048;
    const int n = N > 0 ? N : bytesPerPixel;
    if (n <= 0)
        return;
    const uint32_t strip = std::max<uint32_t>(1, kStripBytes / uint32_t(n));
    int32_t at[kStripBytes];
    uint8_t wx[kStripBytes];
    uint8_t passes[2][kStripBytes];
    for (uint32_t x0 = 0; x0 < destinationWidth; x0 += strip) {
        const uint32_t width = std::min(strip, destinationWidth - x0);
        for (uint32_t i = 0; i < width; ++i) {
            const uint32_t column = destinationX + x0 + i;
            at[i] = int32_t(Column(column) - sourceX) * n;
            wx[i] = ColumnWeight(column);
        }
        int64_t held[2] = {-1, -1}; // the source row each pass holds
        // The pass of source row r (relative to the block), computed into a slot other than keep.
        auto pass = [&](int64_t r, const uint8_t* keep) -> const uint8_t* {
            for (int s = 0; s < 2; ++s)
                if (held[s] == r)
                    return passes[s];
            const int s = passes[0] == keep ? 1 : 0;
            const uint8_t* in = source + r * sourceStride;
            uint8_t* out = passes[s];
            for (uint32_t i = 0; i < width; ++i, out += n) {
                const int w = wx[i];
                const uint8_t* p = in + at[i];
                for (int c = 0; c < n; ++c)
                    out[c] = uint8_t((w * p[c] + (128 - w) * p[n + c]) >> 7);
            }
            held[s] = r;
            return passes[s];
        };
        for (uint32_t y = 0; y < destinationHeight; ++y) {
            const uint32_t row = destinationY + y;
            const int wy = RowWeight(row);
            const int64_t r = int64_t(Row(row)) - sourceY;
            // The upper row's pass must not take the slot of the lower row's, and back.
            const uint8_t* lowerHeld = held[0] == r + 1 ? passes[0] : held[1] == r + 1 ? passes[1] : nullptr;
            const uint8_t* upper = pass(r, lowerHeld);
            const uint8_t* lower = pass(r + 1, upper);
            uint8_t* out = destination + int64_t(y) * destinationStride + int64_t(x0) * n;
            const uint32_t bytes = width * uint32_t(n);
            for (uint32_t b = 0; b < bytes; ++b)
                out[b] = uint8_t((wy * upper[b] + (128 - wy) * lower[b]) >> 7);
        }
    }
}
