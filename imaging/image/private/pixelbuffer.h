#pragma once
// A temporary pixel buffer from the one allocation door, freed on every path.
#include "platform/system/memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct PixelBufferRelease {
    void operator()(uint8_t* p) const { platform::Release(p); }
};
using PixelBuffer = std::unique_ptr<uint8_t, PixelBufferRelease>;

// Null (test with !) when memory runs out.
inline PixelBuffer AllocatePixels(std::size_t bytes)
{
    return PixelBuffer(static_cast<uint8_t*>(platform::Allocate(bytes)));
}
