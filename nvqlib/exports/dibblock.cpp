/*
 * Keeps a process-wide map from the address of a locked block to its handle, so callers can work
 * with plain pointers while the platform calls still get the handle they need. AllocateDib checks
 * the size, takes zeroed memory from AllocateHandedOut, which enters it in the map, and fills in
 * the header. FreeDib takes the entry out again and releases the block. One mutex guards the map.
 */
#include "dibblock.h"

#include "platform/system/memorystatus.h"

#include <mutex>
#include <unordered_map>

namespace nvq {

namespace {

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

// Hold RegistryLock for as long as the returned reference or an iterator into it is in use.
std::unordered_map<const void*, platform::BlockHandle>& Registry()
{
    static std::unordered_map<const void*, platform::BlockHandle> blocks;
    return blocks;
}

} // namespace

void RememberBlock(void* address, platform::BlockHandle block)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    Registry()[address] = block;
}

void* AllocateHandedOut(std::size_t bytes)
{
    platform::BlockHandle block = platform::BlockAlloc(bytes, true);
    if (!block)
        return nullptr;
    void* address = platform::BlockLock(block);
    RememberBlock(address, block);
    return address;
}

BitmapInfo* AllocateDib(std::int32_t width, std::int32_t height, std::uint32_t bitCount, std::int32_t xRes,
                        std::int32_t yRes)
{
    const bool depth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                       bitCount == 32;
    if (width <= 0 || height <= 0 || !depth)
        return nullptr;
    // 24 bits at width 5 give rows of 16 bytes, so 3 rows take 40 + 48 = 88. Even 32 bits at the
    // largest width and height stay below 2^64, so the sum cannot wrap before the limit check.
    std::uint64_t bytes = sizeof(BitmapInfoHeader) + DibStride(bitCount, std::uint64_t(width)) * std::uint64_t(height);
    // A picture that memory cannot hold beside its decoder is refused, not left to the system's out-of-memory killer.
    if (bytes > kMaxDibBytes || (bytes >= platform::HugePageBytes && bytes > platform::UsableMemoryBytes() / 2))
        return nullptr;
    auto* dib = static_cast<BitmapInfo*>(AllocateHandedOut(static_cast<std::size_t>(bytes)));
    if (!dib)
        return nullptr;
    BitmapInfoHeader& h = dib->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(bitCount);
    h.biXPelsPerMeter = xRes;
    h.biYPelsPerMeter = yRes;
    return dib;
}

platform::BlockHandle BlockOf(const void* address)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    auto it = Registry().find(address);
    return it == Registry().end() ? nullptr : it->second;
}

void FreeDib(void* address)
{
    platform::BlockHandle block = nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryLock());
        auto it = Registry().find(address);
        if (it == Registry().end())
            return;
        // The entry goes before the block is freed; afterwards another thread could get the same
        // address, and a late erase would drop its entry.
        block = it->second;
        Registry().erase(it);
    }
    platform::BlockUnlock(block);
    platform::BlockFree(block);
}

} // namespace nvq
