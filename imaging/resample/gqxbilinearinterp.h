#pragma once
// Two-dimensional bilinear scaling with 7-bit weights. Destination index i
// samples at i * S / D: the left (upper) source pixel floor(i * S / D) weighs
// w(i) = 128 * (floor(i * S / D) + 1) - floor(128 * i * S / D), from 1 to
// 128, and its right (lower) neighbour 128 - w(i). Each byte channel is
// ((wx * p00 + (128 - wx) * p01) >> 7) across, then the same down; all
// shifts truncate. The kernel always reads the right and lower neighbours,
// also at the last column and row: the caller supplies them.
#include "gqxbiresample.h"

// w(i) for the pair (D, S).
inline uint8_t BilinearWeight(uint32_t i, uint32_t destinationCount, uint32_t sourceCount)
{
    const uint64_t position = uint64_t(i) * sourceCount;
    return uint8_t(128 * (position / destinationCount + 1) - 128 * position / destinationCount);
}

class GQXBiLinearInterp : public GQXBiResample {
public:
    GQXBiLinearInterp(uint32_t destinationWidth, uint32_t destinationHeight, uint32_t sourceWidth,
                      uint32_t sourceHeight);
    ~GQXBiLinearInterp() override;

    void Resample(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth, uint32_t destinationY,
                  uint32_t destinationHeight, int32_t destinationStride, const uint8_t* source, uint32_t sourceX,
                  uint32_t sourceY, int32_t sourceStride, ChannelMask mask) override;
    bool PicksSourcePixels() const override { return false; }

    uint8_t ColumnWeight(uint32_t x) const
    {
        return columnWeights_ ? columnWeights_[x] : BilinearWeight(x, destinationWidth_, sourceWidth_);
    }
    uint8_t RowWeight(uint32_t y) const
    {
        return rowWeights_ ? rowWeights_[y] : BilinearWeight(y, destinationHeight_, sourceHeight_);
    }

private:
    template <int N>
    void ResampleBlock(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth, uint32_t destinationY,
                       uint32_t destinationHeight, int32_t destinationStride, const uint8_t* source, uint32_t sourceX,
                       uint32_t sourceY, int32_t sourceStride, int bytesPerPixel);

    uint8_t* columnWeights_; // DW column weights, then DH row weights, one allocation
    uint8_t* rowWeights_;
};
