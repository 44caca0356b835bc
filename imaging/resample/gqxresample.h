#pragma once
// Nearest-neighbour scaling of one row from S source pixels to D
// destination pixels. Destination index i takes source index
// floor(i * S / D). Pixels are ChannelCount(mask) independent bytes.
#include "channelmask.h"

#include <cstdint>

// floor(i * S / D), exactly (the products fit 64 bits).
inline uint32_t ResampleIndex(uint32_t i, uint32_t destinationCount, uint32_t sourceCount)
{
    return uint32_t(uint64_t(i) * sourceCount / destinationCount);
}

class GQXResample {
public:
    // D > 0. Without memory for its table the engine computes each index.
    GQXResample(uint32_t destinationCount, uint32_t sourceCount);
    GQXResample(const GQXResample&) = delete;
    GQXResample& operator=(const GQXResample&) = delete;
    virtual ~GQXResample();

    // The source pixels that destination pixels start .. start + count - 1
    // need: from the first one's index to the last one's, plus max(1, S / D)
    // for the right neighbour of the last sample.
    virtual void GetSourceSpan(uint32_t* first, uint32_t* span, uint32_t start, uint32_t count);
    // Destination pixels destinationStart .. + count - 1 from a source row
    // whose first pixel is source index sourceStart.
    virtual void ResampleRow(uint8_t* destination, uint32_t destinationStart, uint32_t count, const uint8_t* source,
                             uint32_t sourceStart, ChannelMask mask);

    uint32_t Index(uint32_t i) const { return table_ ? table_[i] : ResampleIndex(i, destination_, source_); }

private:
    uint32_t destination_;
    uint32_t source_;
    uint32_t* table_;
};
