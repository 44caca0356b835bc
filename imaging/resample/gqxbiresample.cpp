/*
 * Scales blocks by picking source rows and columns through index tables filled once in the
 * constructor. A caller asks GetSourceRect which source pixels a destination block needs, then
 * passes them to Resample, which finds the source row of each destination row and leaves the
 * columns to the row resampler. If the tables could not be allocated, Column and Row compute the
 * same indices.
 */
#include "gqxbiresample.h"

#include "gqxresample.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <new>

GQXBiResample::GQXBiResample(uint32_t destinationWidth, uint32_t destinationHeight, uint32_t sourceWidth,
                             uint32_t sourceHeight)
    : destinationWidth_(destinationWidth), sourceWidth_(sourceWidth), destinationHeight_(destinationHeight),
      sourceHeight_(sourceHeight),
      columns_(static_cast<uint32_t*>(platform::Allocate(sizeof(uint32_t) * (destinationWidth + destinationHeight)))),
      rows_(columns_ ? columns_ + destinationWidth : nullptr),
      rowResampler_(new (std::nothrow) GQXResample(destinationWidth, sourceWidth))
{
    // The object stays usable without tables, as rows_ is then null too.
    if (!columns_)
        return;
    for (uint32_t i = 0; i < destinationWidth_; ++i)
        columns_[i] = ResampleIndex(i, destinationWidth_, sourceWidth_);
    for (uint32_t j = 0; j < destinationHeight_; ++j)
        rows_[j] = ResampleIndex(j, destinationHeight_, sourceHeight_);
}

GQXBiResample::~GQXBiResample()
{
    // rows_ points into this same allocation and must not be released by itself.
    platform::Release(columns_);
    delete rowResampler_;
}

uint32_t GQXBiResample::Column(uint32_t x) const
{
    return columns_ ? columns_[x] : ResampleIndex(x, destinationWidth_, sourceWidth_);
}

uint32_t GQXBiResample::Row(uint32_t y) const
{
    return rows_ ? rows_[y] : ResampleIndex(y, destinationHeight_, sourceHeight_);
}

// Spans are not clipped to the source: for 8 columns scaled to 4, the full width gives 6 - 0 + 1 +
// 2 = 9. The block must hold at least one pixel, since its last index is start + size - 1.
void GQXBiResample::GetSourceRect(uint32_t* x0, uint32_t* xSpan, uint32_t* y0, uint32_t* ySpan,
                                  uint32_t destinationX, uint32_t destinationWidth, uint32_t destinationY,
                                  uint32_t destinationHeight)
{
    *x0 = Column(destinationX);
    *xSpan = Column(destinationX + destinationWidth - 1) - *x0 + 1 + std::max<uint32_t>(1, sourceWidth_ / destinationWidth_);
    GetSourceRows(y0, ySpan, destinationY, destinationHeight);
}

void GQXBiResample::GetSourceRows(uint32_t* y0, uint32_t* ySpan, uint32_t destinationY, uint32_t destinationHeight)
{
    *y0 = Row(destinationY);
    *ySpan = Row(destinationY + destinationHeight - 1) - *y0 + 1 +
             std::max<uint32_t>(1, sourceHeight_ / destinationHeight_);
}

void GQXBiResample::Resample(uint8_t* destination, uint32_t destinationX, uint32_t destinationWidth,
                             uint32_t destinationY, uint32_t destinationHeight, int32_t destinationStride,
                             const uint8_t* source, uint32_t sourceX, uint32_t sourceY, int32_t sourceStride,
                             ChannelMask mask)
{
    // With no row resampler the destination keeps its old contents.
    if (!rowResampler_)
        return;
    for (uint32_t y = 0; y < destinationHeight; ++y) {
        // The subtraction is unsigned, so sourceY must not lie below the picked row. Widening
        // before the product lets a negative stride work.
        const uint8_t* sourceRow = source + int64_t(Row(destinationY + y) - sourceY) * sourceStride;
        rowResampler_->ResampleRow(destination + int64_t(y) * destinationStride, destinationX, destinationWidth,
                                   sourceRow, sourceX, mask);
    }
}

void GQXBiResample::ResampleRows(uint8_t* destination, uint32_t destinationY, uint32_t destinationHeight,
                                 int32_t destinationStride, const uint8_t* source, uint32_t sourceY,
                                 int32_t sourceStride, ChannelMask mask)
{
    // This call is virtual, so a derived engine's own Resample also serves whole rows.
    Resample(destination, 0, destinationWidth_, destinationY, destinationHeight, destinationStride, source, 0, sourceY,
             sourceStride, mask);
}
