/*
 * Checks the allocation functions and the block handles: what they do when memory runs out,
 * whether content survives resizing and copying, and where a block lands for its size. Failures
 * are brought about with the countdown of FailAllocationsAfter, which the plain and the handle
 * functions share. Placement is judged from the pool's byte count, the block's address and the
 * mapping found at that address. The countdown and the pool setting outlive a single call, so the
 * tests put them back for the code that follows.
 */
#include "memory.h"

#include "platform/testing/blockpoolon.h"
#include "platform/testing/pagemappings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(Memory, FailAfterCountsThenFailsUntilReset)
{
    // Two requests succeed and the third fails. Allocate and AllocateZeroed use up the same count,
    // and BlockAlloc then finds it spent as well.
    platform::FailAllocationsAfter(2);
    void* a = platform::Allocate(10);
    void* b = platform::AllocateZeroed(10);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(platform::Allocate(10), nullptr);
    EXPECT_EQ(platform::BlockAlloc(10), nullptr);
    // -1 ends the failures; without it the next allocation would fail too.
    platform::FailAllocationsAfter(-1);
    void* c = platform::Allocate(10);
    EXPECT_NE(c, nullptr);
    platform::Release(a);
    platform::Release(b);
    platform::Release(c);
}

TEST(Memory, MovableBlockKeepsContentAcrossReallocAndDuplicate)
{
    platform::BlockHandle h = platform::BlockAlloc(4, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(platform::BlockSize(h), 4u);
    auto* p = static_cast<unsigned char*>(platform::BlockLock(h));
    // The OR of four bytes is 0 only if each of them is 0, so one check shows that the block
    // starts zeroed.
    EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);
    std::memcpy(p, "abcd", 4);
    EXPECT_FALSE(platform::BlockUnlock(h));
    ASSERT_TRUE(platform::BlockRealloc(h, 1000));
    EXPECT_EQ(platform::BlockSize(h), 1000u);
    EXPECT_EQ(std::memcmp(platform::BlockLock(h), "abcd", 4), 0);
    platform::FailAllocationsAfter(0);
    // A refused resize leaves the block as it was: its size still reads 1000 below, and the copy
    // made from it later still starts with "abcd".
    EXPECT_FALSE(platform::BlockRealloc(h, 5000));
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(platform::BlockSize(h), 1000u);

    platform::BlockHandle copy = platform::BlockDuplicate(h);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(platform::BlockSize(copy), 1000u);
    EXPECT_EQ(std::memcmp(platform::BlockLock(copy), "abcd", 4), 0);
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(platform::BlockDuplicate(h), nullptr);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(platform::BlockDuplicate(nullptr), nullptr);
    platform::BlockFree(copy);
    platform::BlockFree(h);
}

// Picture-sized blocks are their own 2 MB-aligned mappings advised for huge
// pages; blocks from 16 KB come from the pool's runs, advised too, while it
// is on; smaller ones stay on the heap.
TEST(Memory, BlocksLiveWhereTheirSizeBelongs)
{
    enum Home { kHeap, kPool, kMapping };
    struct Case {
        std::size_t bytes;
        bool zeroed;
        bool pool;
        Home home;
    };
    // The sizes sit at the borders: 16 KB is the smallest pooled size and HugePageBytes - 1 the
    // largest. With the pool off, that last size goes to the heap, while blocks from HugePageBytes
    // up get a mapping whether the pool is on or off.
    for (const Case& c : {Case{100, true, true, kHeap}, Case{16 << 10, true, true, kPool},
                          Case{platform::HugePageBytes - 1, false, true, kPool},
                          Case{platform::HugePageBytes - 1, false, false, kHeap},
                          Case{platform::HugePageBytes, true, true, kMapping},
                          Case{36'000'000, false, false, kMapping}}) {
        SCOPED_TRACE(testing::Message() << c.bytes << (c.pool ? " pool on" : " pool off"));
        const bool was = platform::UseBlockPool(c.pool);
        const std::size_t pooledBefore = platform::PooledBytesInUse();
        auto* block = static_cast<unsigned char*>(c.zeroed ? platform::AllocateZeroed(c.bytes)
                                                           : platform::Allocate(c.bytes));
        // Put back before the first assertion that can leave the test. Release below therefore
        // runs under the earlier setting and must still return the block to the place it came
        // from.
        platform::UseBlockPool(was);
        ASSERT_NE(block, nullptr);
        // Writing the first and the last byte shows that the whole requested length can be
        // reached.
        block[0] = 1;
        block[c.bytes - 1] = 2;
        const bool aligned = reinterpret_cast<std::uintptr_t>(block) % platform::HugePageBytes == 0;
        const zvtest::Mapping mapping = zvtest::MappingAt(block);
        EXPECT_EQ(platform::PooledBytesInUse() > pooledBefore, c.home == kPool);
        if (c.home == kMapping) {
            EXPECT_TRUE(aligned);
            EXPECT_EQ(mapping.start, reinterpret_cast<std::uintptr_t>(block));
            EXPECT_GE(mapping.bytes, c.bytes);
        }
        // The advice is checked only where the system offers huge pages.
        if (c.home != kHeap && zvtest::HugePagesOffered()) {
            EXPECT_TRUE(mapping.hugePagesAdvised);
        }
        if (c.home == kHeap) {
            EXPECT_FALSE(mapping.hugePagesAdvised);
        }
        if (c.zeroed) {
            // The writes above touched the two ends only, so the middle byte still shows whether
            // the block came zeroed.
            EXPECT_EQ(block[c.bytes / 2], 0);
        }
        platform::Release(block);
        EXPECT_EQ(platform::PooledBytesInUse(), pooledBefore);
        if (c.home == kMapping) {  // given back to the system at once
            // The address is only looked up here, not read through, as the block is gone; a start
            // of 0 means no mapping holds it.
            EXPECT_EQ(zvtest::MappingAt(block).start, 0u);
        }
    }
}

// A block keeps its content whichever way it moves: heap, pool, mapping and
// back, or within each.
TEST(Memory, ReallocateKeepsContentBetweenHeapPoolAndMappings)
{
    zvtest::BlockPoolOn pool;
    auto* block = static_cast<unsigned char*>(platform::Allocate(1000));
    ASSERT_NE(block, nullptr);
    // The 8 bytes include the closing zero, which the string comparison below needs. The smallest
    // size tried is 100, so the mark written to the last byte never falls inside the text.
    std::memcpy(block, "picture", 8);
    const std::size_t pooledBefore = platform::PooledBytesInUse();
    // From the heap, 20 KB moves the block into the pool, and 57600 and 57000 stay there. 3, 5, 40
    // and 39 MB are mappings that grow and shrink, 1 MB returns to the pool, 100 bytes to the
    // heap, and 30 KB ends in the pool again.
    for (std::size_t size : {std::size_t(20) << 10, std::size_t(57600), std::size_t(57000), std::size_t(3) << 20,
                             std::size_t(5) << 20, std::size_t(40) << 20, std::size_t(39) << 20,
                             std::size_t(1) << 20, std::size_t(100), std::size_t(30) << 10}) {
        SCOPED_TRACE(size);
        block = static_cast<unsigned char*>(platform::Reallocate(block, size));
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(reinterpret_cast<char*>(block), "picture");
        block[size - 1] = 7;  // all of the new size is usable
        if (size >= platform::HugePageBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % platform::HugePageBytes, 0u);
        }
        EXPECT_EQ(platform::PooledBytesInUse() > pooledBefore, size >= (16 << 10) && size < platform::HugePageBytes);
    }
    platform::Release(block);
    EXPECT_EQ(platform::PooledBytesInUse(), pooledBefore);
}

TEST(Memory, FailureHookFailsPictureSizedBlocksAndPoolParts)
{
    // Allocated before the failures start, so that the Reallocate below has a live block to fail
    // on.
    void* held = platform::Allocate(3 << 20);
    ASSERT_NE(held, nullptr);
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(platform::Allocate(36'000'000), nullptr);
    EXPECT_EQ(platform::AllocateZeroed(3 << 20), nullptr);
    EXPECT_EQ(platform::Reallocate(held, 40 << 20), nullptr);
    EXPECT_EQ(platform::BlockAlloc(36'000'000), nullptr);
    EXPECT_FALSE(platform::AllocationPermitted());
    platform::FailAllocationsAfter(1);
    // Asking uses up the count as an allocation does: with 1 left, the first question gets yes and
    // the second no.
    EXPECT_TRUE(platform::AllocationPermitted());
    EXPECT_FALSE(platform::AllocationPermitted());
    platform::FailAllocationsAfter(-1);
    platform::Release(held);  // unchanged by the failed reallocation
}
