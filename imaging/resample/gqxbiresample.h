#pragma once
// Two-dimensional nearest-neighbour scaling of blocks from a SW x SH grid to
// a DW x DH grid: rows are chosen by index and each row is scaled by a
// GQXResample. Coordinates are absolute in both grids; buffers belong to the
// caller. The engine is built for one pair of sizes and never changes.
#include "channelmask.h"

#include <cstdint>

class GQXResample;

class GQXBiResample {
public:
    // Every size > 0.
    GQXBiResample(uint32_t destinationWidth, uint32_t destinationHeight, uint32_t sourceWidth,
                  uint32_t sourceHeight);
    GQXBiResample(const GQXBiResample&) = delete;
    GQXBiResample& operator=(const GQXBiResample&) = delete;
    virtual ~GQXBiResample();

    // The source block a destination block needs, including the right and
    // lower neighbours of its last samples (max(1, S / D) more).
    virtual void GetSourceRect(uint32_t* x0, uint32_t* xSpan, uint32_t* y0, uint32_t* ySpan, uint32_t destinationX,
                               uint32_t destinationWidth, uint32_t destinationY, uint32_t destinationHeight);
    virtual void GetSourceRows(uint32_t* y0, uint32_t* ySpan, uint32_t destinationY, uint32_t destinationHeight);
    // Fills the destination block (first byte: pixel (destinationX,
    // destinationY)) from the source block (first byte: pixel (sourceX, sourceY)).
    virtual void Resample(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth,
                          uint32_t destinationY, uint32_t destinationHeight, int32_t destinationStride,
                          const uint8_t* source, uint32_t sourceX, uint32_t sourceY, int32_t sourceStride,
                          ChannelMask mask);
    // Resample of whole rows.
    virtual void ResampleRows(uint8_t* destination, uint32_t destinationY, uint32_t destinationHeight,
                              int32_t destinationStride, const uint8_t* source, uint32_t sourceY,
                              int32_t sourceStride, ChannelMask mask);
    // True when each destination pixel is one source pixel (this engine): a
    // destination block then needs only the source rows it picks, over the
    // columns from its first pick to its last. Interpolating engines blend
    // neighbours and need the whole block of GetSourceRect.
    virtual bool PicksSourcePixels() const { return true; }
    // The source row destination row y picks, and the source column
    // destination column x picks.
    uint32_t PickedRow(uint32_t y) const { return Row(y); }
    uint32_t PickedColumn(uint32_t x) const { return Column(x); }

protected:
    uint32_t Column(uint32_t x) const;
    uint32_t Row(uint32_t y) const;

    uint32_t destinationWidth_;
    uint32_t sourceWidth_;
    uint32_t destinationHeight_;
    uint32_t sourceHeight_;

private:
    uint32_t* columns_; // DW column entries, then DH row entries, one allocation
    uint32_t* rows_;
    GQXResample* rowResampler_;
};
