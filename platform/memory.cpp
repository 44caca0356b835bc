/*
 * Wraps the C allocator with a countdown that can make allocations fail on purpose, and builds
 * resizable blocks on it. The three allocating functions ask MayAllocate first; freeing does not.
 * A BlockHandle points to a small header that stays put while BlockRealloc may move its data, so
 * handles outlive a resize but pointers from BlockLock may not.
 */
#include "memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
// -1 means no limit; otherwise the number of allocations still allowed. After
// FailAllocationsAfter(2), two succeed and the rest fail until it is set again.
std::atomic<long> allowed{-1};

bool MayAllocate()
{
    long n = allowed.load();
    while (n >= 0) {
        if (n == 0)
            return false;
        // A failed exchange reloads n, so the loop judges the new value and threads cannot take
        // the count below 0.
        if (allowed.compare_exchange_weak(n, n - 1))
            return true;
    }
    return true;
}
} // namespace

void FailAllocationsAfter(long count) { allowed.store(count < 0 ? -1 : count); }

// Zero bytes ask for one, so null means failure.
void* Allocate(std::size_t bytes) { return MayAllocate() ? std::malloc(bytes ? bytes : 1) : nullptr; }

void* AllocateZeroed(std::size_t bytes) { return MayAllocate() ? std::calloc(bytes ? bytes : 1, 1) : nullptr; }

void* Reallocate(void* block, std::size_t bytes)
{
    return MayAllocate() ? std::realloc(block, bytes ? bytes : 1) : nullptr;
}

void Release(void* block) { std::free(block); }

struct MovableBlock {
    void* data;
    std::size_t size;
    int locks;
};

BlockHandle BlockAlloc(std::size_t bytes, bool zeroed)
{
    void* data = zeroed ? AllocateZeroed(bytes) : Allocate(bytes);
    if (!data)
        return nullptr;
    auto* block = static_cast<MovableBlock*>(std::malloc(sizeof(MovableBlock)));
    if (!block) {
        std::free(data);
        return nullptr;
    }
    *block = MovableBlock{data, bytes, 0};
    return block;
}

void* BlockLock(BlockHandle block)
{
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data;
}

bool BlockUnlock(BlockHandle block)
{
    if (!block || block->locks == 0)
        return false;
    // True while locks remain; the last unlock answers false, just as an unlocked block does.
    return --block->locks > 0;
}

std::size_t BlockSize(BlockHandle block) { return block ? block->size : 0; }

bool BlockRealloc(BlockHandle block, std::size_t bytes)
{
    if (!block)
        return false;
    void* data = Reallocate(block->data, bytes);
    // On failure the old data and size remain valid.
    if (!data)
        return false;
    block->data = data;
    block->size = bytes;
    return true;
}

BlockHandle BlockDuplicate(BlockHandle block)
{
    if (!block)
        return nullptr;
    BlockHandle copy = BlockAlloc(block->size);
    if (copy)
        std::memcpy(copy->data, block->data, block->size);
    return copy;
}

void BlockFree(BlockHandle block)
{
    if (!block)
        return;
    std::free(block->data);
    std::free(block);
}

} // namespace platform
