#include "gqxbilinearinterp.h"

#include "memory.h"
#include "pixeltables.h"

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

// N > 0: the pixel width known at compile time; 0: bytesPerPixel.
template <int N>
void GQXBiLinearInterp::ResampleBlock(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth,
                                      uint32_t destinationY, uint32_t destinationHeight, int32_t destinationStride,
                                      const uint8_t* source, uint32_t sourceX, uint32_t sourceY,
                                      int32_t sourceStride, int bytesPerPixel)
{
    const int n = N > 0 ? N : bytesPerPixel;
    for (uint32_t y = 0; y < destinationHeight; ++y) {
        const uint32_t row = destinationY + y;
        const int wy = RowWeight(row);
        const uint8_t* upper = source + int64_t(Row(row) - sourceY) * sourceStride;
        const uint8_t* lower = upper + sourceStride;
        uint8_t* out = destination + int64_t(y) * destinationStride;
        for (uint32_t x = 0; x < destinationWidth; ++x, out += n) {
            const uint32_t column = destinationX + x;
            const int wx = ColumnWeight(column);
            const int64_t at = int64_t(Column(column) - sourceX) * n;
            for (int c = 0; c < n; ++c) {
                const int top = (wx * upper[at + c] + (128 - wx) * upper[at + n + c]) >> 7;
                const int bottom = (wx * lower[at + c] + (128 - wx) * lower[at + n + c]) >> 7;
                out[c] = uint8_t((wy * top + (128 - wy) * bottom) >> 7);
            }
        }
    }
}
