#pragma once
// Moveable blocks holding packed bitmaps, as the library hands them out: the
// block stays locked and the caller gets its address; `FreeDib` takes such an
// address back (the library remembers which block each address belongs to).
#include "bitmapinfo.h"

#include "platform/system/memory.h"

#include <cstddef>
#include <memory>

namespace nvq {

// The largest picture block the library makes, in bytes.
constexpr std::uint64_t kMaxDibBytes = std::uint64_t(1) << 32;

// A zeroed block of a 40-byte header and rows of a picture of 1, 4, 8, 16,
// 24 or 32 bits a pixel, header filled in; null when the size or depth is out
// of range or memory runs out.
BitmapInfo* AllocateDib(std::int32_t width, std::int32_t height, std::uint32_t bitCount, std::int32_t xRes,
                        std::int32_t yRes);
// A zeroed block of `bytes`, locked and remembered; null on failure.
void* AllocateHandedOut(std::size_t bytes);
// Remembers a locked block's address so that FreeDib can release it.
void RememberBlock(void* address, platform::BlockHandle block);
// The block behind an address the library handed out; null when unknown.
platform::BlockHandle BlockOf(const void* address);
// Unlocks and frees the block behind an address; unknown addresses are ignored.
void FreeDib(void* address);

// A block that is freed unless it is released to a caller.
struct DibFree {
    void operator()(BitmapInfo* dib) const { FreeDib(dib); }
};
using DibPtr = std::unique_ptr<BitmapInfo, DibFree>;

inline std::uint8_t* DibBits(BitmapInfo* dib) { return reinterpret_cast<std::uint8_t*>(dib) + dib->bmiHeader.biSize; }

} // namespace nvq
