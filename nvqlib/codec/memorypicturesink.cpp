/*
 * Holds a decoded picture in one block of memory, driven by the operations that arrive through its
 * row sink. The start operation must come first: it allocates the block, and row requests fail
 * until it has succeeded.
 */
#include "memorypicturesink.h"

#include "platform/system/memory.h"

namespace nvq {

namespace {

int MemorySinkProc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    // The cast relies on sink being the first member of MemoryPictureSink, so both have the same
    // address.
    auto* sink = reinterpret_cast<MemoryPictureSink*>(self);
    switch (op) {
    case kJpRowStart: {
        platform::Release(sink->pixels);
        // Cleared before the size check, so a refused picture leaves no pointer to the released
        // block.
        sink->pixels = nullptr;
        sink->desc = *band;
        sink->stride = MemoryPictureSink::AlignedStride(band->width, std::size_t(band->pixelSize));
        std::size_t bytes = sink->stride * band->height;
        if (bytes > MemoryPictureSink::kMaxBytes)
            return 0;
        sink->pixels = static_cast<std::uint8_t*>(platform::Allocate(bytes));
        return sink->pixels != nullptr;
    }
    case kJpRowSink:
        if (!sink->pixels || band->top >= sink->desc.height)
            return 0;
        *row = sink->pixels + band->top * sink->stride;
        return 1;
    case kJpRowSource:
        if (!sink->pixels)
            return 0;
        band->stride = static_cast<std::int32_t>(sink->stride);
        *row = sink->pixels;
        return 1;
    case kJpRowFree:
        platform::Release(sink->pixels);
        sink->pixels = nullptr;
        return 1;
    default:
        return 1;
    }
}

} // namespace

MemoryPictureSink::MemoryPictureSink() : sink{MemorySinkProc}, pixels(nullptr), stride(0), desc{} {}

MemoryPictureSink::~MemoryPictureSink() { platform::Release(pixels); }

std::size_t MemoryPictureSink::AlignedStride(std::size_t width, std::size_t pixelSize)
{
    // Rounds up to a multiple of 4: 5 pixels of 3 bytes are 15 bytes and give 16.
    return (width * pixelSize + 3) / 4 * 4;
}

} // namespace nvq
