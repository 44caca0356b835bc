#pragma once
// The one door for large allocations (pixel stores, work buffers, moveable
// blocks), so that tests can make them fail and reach the out-of-memory paths.
#include <cstddef>

namespace platform {

// Blocks of this size and more are picture-sized: each is its own anonymous
// mapping, aligned to this size and advised for transparent huge pages, so a
// fresh picture faults in a few huge pages rather than thousands of small
// ones, and freeing it returns the memory to the system at once. Blocks
// from 16 KB up to this size come from a pool of runs advised for huge pages
// (blockpool.h); smaller ones from the heap.
inline constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

// malloc/realloc/free, except that a test may make them fail; null on failure.
void* Allocate(std::size_t bytes);
void* AllocateZeroed(std::size_t bytes);
void* Reallocate(void* block, std::size_t bytes);
void Release(void* block);

// Test hook: the next `count` allocations succeed, every later one fails.
// A negative count (the default) never fails.
void FailAllocationsAfter(long count);
// Test hook: whether blocks from 16 KB up to HugePageBytes come from the
// pool; answers the previous setting. On by default, except under
// AddressSanitizer, where the heap serves them so that its red zones,
// quarantine and leak check see every block.
bool UseBlockPool(bool on);
// The pool's bytes handed out and not freed (whole class sizes), and mapped.
std::size_t PooledBytesInUse();
std::size_t PooledBytesMapped();

// Counts one allocation against that hook: false when it should fail. For
// pools that hand out parts of bigger blocks, so each part can fail in tests.
bool AllocationPermitted();

// A moveable block: the stand-in for a global memory handle that one module
// fills and another takes over (bitmaps, converted pictures). Lock gives the
// address (stable here, but callers lock around every use all the same).
struct MovableBlock;
using BlockHandle = MovableBlock*;

BlockHandle BlockAlloc(std::size_t bytes, bool zeroed = false); // null on failure
void* BlockLock(BlockHandle block);                             // null for a null handle
bool BlockUnlock(BlockHandle block);                            // true while still locked
std::size_t BlockSize(BlockHandle block);                       // 0 for a null handle
// Resizes, keeping the content; the handle stays the same. False on failure (block unchanged).
bool BlockRealloc(BlockHandle block, std::size_t bytes);
// A new block holding a copy of block's content; null for a null handle or on failure.
BlockHandle BlockDuplicate(BlockHandle block);
void BlockFree(BlockHandle block);

} // namespace platform
