/*
 * Scales one row by copying, for each destination pixel, the source pixel that a precomputed index
 * names. ResampleRow picks a copy loop by pixel width, and falls back to computing each index when
 * the table could not be allocated.
 */
#include "gqxresample.h"

#include "pixeltables.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>

namespace {
// index: the source index of each destination pixel, nondecreasing.
template <int N>
void CopyPixels(uint8_t* dst, const uint32_t* index, uint32_t count, const uint8_t* src, uint32_t sourceStart, int n)
{
    // A constant N gives memcpy a size known at compile time.
    const int bytes = N > 0 ? N : n;
    uint32_t i = 0;
    if constexpr (N == 3) {
        // Four-byte moves, the spilt byte overwritten by the next pixel; not
        // for pixels of the last source pixel, whose next byte may lie past
        // the source row, nor for the last pixel of the row.
        const uint32_t last = index[count - 1];
        // Indices never decrease, so the loop stops at the first pixel that takes the last source
        // index, before i reaches count. For indices 0, 0, 1, 2, 2 it moves three pixels, and the
        // plain loop below copies the other two.
        for (; index[i] < last; ++i) {
            uint32_t v;
            std::memcpy(&v, src + (index[i] - sourceStart) * 3, 4);
            std::memcpy(dst + i * 3, &v, 4);
        }
    }
    for (; i < count; ++i)
        std::memcpy(dst + i * bytes, src + (index[i] - sourceStart) * bytes, size_t(bytes));
}
} // namespace

GQXResample::GQXResample(uint32_t destinationCount, uint32_t sourceCount)
    : destination_(destinationCount), source_(sourceCount),
      table_(static_cast<uint32_t*>(platform::Allocate(sizeof(uint32_t) * std::max<uint32_t>(destinationCount, 1))))
{
    // Index and ResampleRow both accept a null table.
    if (table_)
        for (uint32_t i = 0; i < destination_; ++i)
            table_[i] = ResampleIndex(i, destination_, source_);
}

GQXResample::~GQXResample() { platform::Release(table_); }

void GQXResample::GetSourceSpan(uint32_t* first, uint32_t* span, uint32_t start, uint32_t count)
{
    *first = Index(start);
    // count must be at least 1 here.
    const uint32_t last = Index(start + count - 1);
    *span = last - *first + 1 + std::max<uint32_t>(1, source_ / destination_);
}

void GQXResample::ResampleRow(uint8_t* destination, uint32_t destinationStart, uint32_t count,
                              const uint8_t* source, uint32_t sourceStart, ChannelMask mask)
{
    const int n = ChannelCount(mask);
    // CopyPixels<3> reads index[count - 1], so an empty run has to leave first.
    if (count == 0)
        return;
    if (!table_) {
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(destination + i * n, source + (Index(destinationStart + i) - sourceStart) * n, size_t(n));
        return;
    }
    // After this shift index[0] belongs to destinationStart, which is also the first pixel in
    // destination.
    const uint32_t* index = table_ + destinationStart;
    switch (n) {
    case 1: CopyPixels<1>(destination, index, count, source, sourceStart, n); break;
    case 2: CopyPixels<2>(destination, index, count, source, sourceStart, n); break;
    case 3: CopyPixels<3>(destination, index, count, source, sourceStart, n); break;
    case 4: CopyPixels<4>(destination, index, count, source, sourceStart, n); break;
    default: CopyPixels<0>(destination, index, count, source, sourceStart, n); break;
    }
}
