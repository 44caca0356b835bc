#include "gqxresample.h"

#include "memory.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>

namespace {
template <int N>
void CopyPixels(uint8_t* dst, uint32_t start, uint32_t count, const uint8_t* src, uint32_t sourceStart,
                const GQXResample& engine, int n)
{
    const int bytes = N > 0 ? N : n;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(dst + i * bytes, src + (engine.Index(start + i) - sourceStart) * bytes, size_t(bytes));
}
} // namespace

GQXResample::GQXResample(uint32_t destinationCount, uint32_t sourceCount)
    : destination_(destinationCount), source_(sourceCount),
      table_(static_cast<uint32_t*>(platform::Allocate(sizeof(uint32_t) * std::max<uint32_t>(destinationCount, 1))))
{
    if (table_)
        for (uint32_t i = 0; i < destination_; ++i)
            table_[i] = ResampleIndex(i, destination_, source_);
}

GQXResample::~GQXResample() { platform::Release(table_); }

void GQXResample::GetSourceSpan(uint32_t* first, uint32_t* span, uint32_t start, uint32_t count)
{
    *first = Index(start);
    const uint32_t last = Index(start + count - 1);
    *span = last - *first + 1 + std::max<uint32_t>(1, source_ / destination_);
}

void GQXResample::ResampleRow(uint8_t* destination, uint32_t destinationStart, uint32_t count,
                              const uint8_t* source, uint32_t sourceStart, ChannelMask mask)
{
    const int n = ChannelCount(mask);
    switch (n) {
    case 1: CopyPixels<1>(destination, destinationStart, count, source, sourceStart, *this, n); break;
    case 2: CopyPixels<2>(destination, destinationStart, count, source, sourceStart, *this, n); break;
    case 3: CopyPixels<3>(destination, destinationStart, count, source, sourceStart, *this, n); break;
    case 4: CopyPixels<4>(destination, destinationStart, count, source, sourceStart, *this, n); break;
    default: CopyPixels<0>(destination, destinationStart, count, source, sourceStart, *this, n); break;
    }
}
