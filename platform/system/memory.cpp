#include "memory.h"

#include "blockpool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <malloc.h>
#include <sys/mman.h>

// Under AddressSanitizer, the slack of a mapping past the block's size is
// off limits; elsewhere these do nothing.
#include <sanitizer/asan_interface.h>

namespace platform {

namespace {
std::atomic<long> allowed{-1};

bool MayAllocate()
{
    long n = allowed.load();
    while (n >= 0) {
        if (n == 0)
            return false;
        if (allowed.compare_exchange_weak(n, n - 1))
            return true;
    }
    return true;
}

// Picture-sized blocks: their own mappings, so that a fresh picture costs a
// few huge-page faults instead of thousands of 4 KB ones, and freeing gives
// the memory straight back. Each is recorded with its mapped length.
std::mutex mappingsLock;
std::unordered_map<void*, std::size_t> mappings;

std::size_t RoundToHugePage(std::size_t bytes) { return (bytes + HugePageBytes - 1) & ~(HugePageBytes - 1); }

// A new zero-filled mapping of at least bytes, 2 MB aligned; null when the
// system refuses it.
void* MapPicture(std::size_t bytes)
{
    const std::size_t length = RoundToHugePage(bytes);
    if (length < bytes)
        return nullptr;
    void* block = MapHugePageAligned(length);
    if (!block)
        return nullptr;
    try {
        std::lock_guard<std::mutex> hold(mappingsLock);
        mappings.emplace(block, length);
    } catch (...) {
        ::munmap(block, length);
        return nullptr;
    }
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, length - bytes);
    return block;
}

// The mapped length of a picture block, 0 for any other. Only a pool run's
// first block or a rare heap block is 2 MB aligned too, so most lookups end
// at once.
std::size_t MappedLength(void* block)
{
    if (reinterpret_cast<std::uintptr_t>(block) & (HugePageBytes - 1))
        return 0;
    std::lock_guard<std::mutex> hold(mappingsLock);
    auto found = mappings.find(block);
    return found == mappings.end() ? 0 : found->second;
}

void Unmap(void* block, std::size_t length)
{
    {
        std::lock_guard<std::mutex> hold(mappingsLock);
        mappings.erase(block);
    }
    ASAN_UNPOISON_MEMORY_REGION(block, length);
    ::munmap(block, length);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
std::atomic<bool> pooling {!kAddressSanitizer};

// Never destroyed: blocks may be freed by other objects' destructors at exit.
BlockPool& Pool()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}

bool Pooled(std::size_t bytes) { return bytes >= BlockPool::kSmallest && bytes < HugePageBytes && pooling.load(); }

// A new block of bytes from where blocks of that size live.
void* Place(std::size_t bytes, bool zeroed)
{
    if (bytes >= HugePageBytes)
        return MapPicture(bytes);
    if (Pooled(bytes))
        if (void* block = Pool().Allocate(bytes, zeroed))
            return block;
    return zeroed ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
}

void* Fresh(std::size_t bytes, bool zeroed) { return MayAllocate() ? Place(bytes, zeroed) : nullptr; }
} // namespace

bool UseBlockPool(bool on) { return pooling.exchange(on); }

std::size_t PooledBytesInUse() { return Pool().BytesInUse(); }

std::size_t PooledBytesMapped() { return Pool().BytesMapped(); }

bool AllocationPermitted() { return MayAllocate(); }

void FailAllocationsAfter(long count) { allowed.store(count < 0 ? -1 : count); }

void* Allocate(std::size_t bytes) { return Fresh(bytes, false); }

void* AllocateZeroed(std::size_t bytes) { return Fresh(bytes, true); }

void* Reallocate(void* block, std::size_t bytes)
{
    if (!block)
        return Allocate(bytes);
    if (!MayAllocate())
        return nullptr;
    const std::size_t mapped = MappedLength(block);
    const std::size_t pooled = mapped ? 0 : Pool().BlockSize(block);
    if (!mapped && !pooled && bytes < HugePageBytes && !Pooled(bytes))
        return std::realloc(block, bytes ? bytes : 1);
    if (mapped && bytes >= HugePageBytes && bytes <= mapped) {
        // Stays in its mapping; only the part past the new size is off limits.
        ASAN_UNPOISON_MEMORY_REGION(block, mapped);
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, mapped - bytes);
        return block;
    }
    if (pooled && Pool().Resize(block, bytes))
        return block;
    // Between the heap, the pool and a mapping, or past a block's room: move.
    void* moved = Place(bytes, false);
    if (!moved)
        return nullptr;
    const std::size_t old = mapped ? mapped : pooled ? pooled : ::malloc_usable_size(block);
    ASAN_UNPOISON_MEMORY_REGION(block, mapped ? mapped : pooled);
    std::memcpy(moved, block, std::min(old, bytes));
    Release(block);
    return moved;
}

void Release(void* block)
{
    if (!block)
        return;
    if (const std::size_t mapped = MappedLength(block))
        Unmap(block, mapped);
    else if (!Pool().Release(block))
        std::free(block);
}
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
        Release(data);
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
    return --block->locks > 0;
}

std::size_t BlockSize(BlockHandle block) { return block ? block->size : 0; }

bool BlockRealloc(BlockHandle block, std::size_t bytes)
{
    if (!block)
        return false;
    void* data = Reallocate(block->data, bytes);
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
    Release(block->data);
    std::free(block);
}

} // namespace platform
