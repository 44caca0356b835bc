/*
 * Tests the block pool through its public calls and its two counters, BytesInUse for blocks handed
 * out and BytesMapped for memory held from the system. The cases go from single blocks and their
 * size classes to reuse, resizing, misuse, threads and, in AddressSanitizer builds, poisoning. A
 * recurring expectation is that an emptied pool holds no more than one chunk.
 */
#include "blockpool.h"

#include "platform/testing/pagemappings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include <sanitizer/asan_interface.h>

namespace {
// The pool's size limit doubles as the chunk size in the sums below; a request of exactly this
// size is refused.
constexpr std::size_t kChunk = platform::BlockPool::kLimit;
// 57,600 bytes.
constexpr std::size_t kThumbnail = 160 * 120 * 3;

std::uintptr_t Address(const void* block) { return reinterpret_cast<std::uintptr_t>(block); }
} // namespace

// Every pooled size gets a block of its class (at most a sixteenth more),
// writable to its end, in memory advised for huge pages; freeing the last
// block of a run gives the run back, all but one spare chunk.
TEST(BlockPool, EverySizeGetsAUsableBlockOfItsClassAndFreeingGivesTheRunBack)
{
    platform::BlockPool pool;
    // The list takes both ends of the pooled range and steps one byte past kSmallest and 256 KiB,
    // where rounding to a class could go wrong.
    for (std::size_t bytes : {platform::BlockPool::kSmallest, platform::BlockPool::kSmallest + 1, kThumbnail,
                              std::size_t(256) << 10, (std::size_t(256) << 10) + 1, std::size_t(1100) << 10,
                              kChunk - 1}) {
        SCOPED_TRACE(bytes);
        const std::size_t size = platform::BlockPool::ClassSize(bytes);
        EXPECT_GE(size, bytes);
        // For a thumbnail the class may be at most 57,600 + 3,600 = 61,200 bytes.
        EXPECT_LE(size, bytes + bytes / 16);
        auto* block = static_cast<unsigned char*>(pool.Allocate(bytes, false));
        ASSERT_NE(block, nullptr);
        block[0] = 1;
        block[bytes - 1] = 2;
        EXPECT_EQ(pool.BlockSize(block), size);
        EXPECT_EQ(pool.BytesInUse(), size);
        // A kernel without transparent huge pages cannot show the advice, so the check is left out
        // there.
        if (zvtest::HugePagesOffered()) {
            EXPECT_TRUE(zvtest::MappingAt(block).hugePagesAdvised);
        }
        EXPECT_TRUE(pool.Release(block));
        EXPECT_EQ(pool.BytesInUse(), 0u);
        EXPECT_LE(pool.BytesMapped(), kChunk); // the spare
    }
    // Two single-chunk runs emptied: the first goes back, the second stays as the spare.
    void* a = pool.Allocate(kThumbnail, false);
    // 102,400 bytes is beyond the 61,200 a thumbnail's class may reach, so this block needs a run
    // of its own and two chunks are mapped.
    void* b = pool.Allocate(std::size_t(100) << 10, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.BytesMapped(), 2 * kChunk);
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.BytesMapped(), kChunk);
    // The address is only looked up, never read: its run is no longer mapped.
    EXPECT_EQ(zvtest::MappingAt(a).bytes, 0u);
    // A run of several chunks is not kept.
    void* large = pool.Allocate(std::size_t(1100) << 10, false);
    ASSERT_NE(large, nullptr);
    // One chunk is the spare from before, so a total above two means the new run takes more than
    // one.
    EXPECT_GT(pool.BytesMapped(), 2 * kChunk);
    pool.Release(large);
    EXPECT_EQ(pool.BytesMapped(), kChunk);
    EXPECT_EQ(zvtest::MappingAt(large).bytes, 0u);
}

// A sheet's worth of thumbnails packs into runs; freed, the same memory is
// handed out again, zero-filled when asked, with nothing new mapped.
TEST(BlockPool, FreedBlocksAreHandedOutAgainBeforeNewMemory)
{
    platform::BlockPool pool;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 100; ++i) {
        blocks.push_back(static_cast<unsigned char*>(pool.Allocate(kThumbnail, false)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 0xA5, kThumbnail);
    }
    const std::size_t size = platform::BlockPool::ClassSize(kThumbnail);
    // Rounds up to whole runs: if a chunk held 34 blocks, 100 blocks would need (100 + 33) / 34 =
    // 3.
    const std::size_t runs = (100 + kChunk / size - 1) / (kChunk / size);
    EXPECT_EQ(pool.BytesMapped(), runs * kChunk);
    EXPECT_EQ(pool.BytesInUse(), 100 * size);
    // The set orders blocks by address, so comparing each with its successor is enough to rule out
    // overlap.
    const std::set<unsigned char*> first(blocks.begin(), blocks.end());
    ASSERT_EQ(first.size(), 100u);
    for (auto at = first.begin(); std::next(at) != first.end(); ++at) // no two overlap
        EXPECT_GE(Address(*std::next(at)) - Address(*at), kThumbnail);
    // Free every other block, then ask for as many again, half zero-filled.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        EXPECT_TRUE(pool.Release(blocks[i]));
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        // Of the 50 blocks freed, those at 0, 4, 8 and so on, 25 in all, are asked for zeroed.
        // Every block was filled with 0xA5 before, so zeros there mean the pool cleared them.
        const bool zeroed = i % 4 == 0;
        // 100 bytes less than before, yet expected to be served from the same blocks.
        blocks[i] = static_cast<unsigned char*>(pool.Allocate(kThumbnail - 100, zeroed));
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_TRUE(first.count(blocks[i]));
        if (zeroed) {
            // Samples the first byte, one near the middle and the last of the 57,500 requested, at
            // index 57,499.
            EXPECT_EQ(blocks[i][0] | blocks[i][kThumbnail / 2] | blocks[i][kThumbnail - 101], 0);
        }
    }
    EXPECT_EQ(pool.BytesMapped(), runs * kChunk);
    for (unsigned char* block : blocks)
        pool.Release(block);
    EXPECT_EQ(pool.BytesInUse(), 0u);
    EXPECT_EQ(pool.BytesMapped(), kChunk);
}

TEST(BlockPool, ResizeStaysWithinTheClassAndOtherAddressesAreNotItsOwn)
{
    platform::BlockPool pool;
    auto* block = static_cast<unsigned char*>(pool.Allocate(kThumbnail, false));
    ASSERT_NE(block, nullptr);
    const std::size_t size = pool.BlockSize(block);
    // Any size of the same class succeeds in place, up to the full class size. One byte more, or a
    // size far below the class, is refused and leaves the block as it was.
    EXPECT_TRUE(pool.Resize(block, size));
    EXPECT_TRUE(pool.Resize(block, kThumbnail - 1));
    EXPECT_FALSE(pool.Resize(block, size + 1));
    EXPECT_FALSE(pool.Resize(block, 100));
    EXPECT_EQ(pool.BlockSize(block), size);

    std::vector<unsigned char> heap(kThumbnail);
    int local = 0;
    // Heap and stack addresses get a plain 0 or false, unlike an address inside a pool block,
    // which aborts in the next test.
    for (void* other : {static_cast<void*>(heap.data()), static_cast<void*>(&local)}) {
        EXPECT_EQ(pool.BlockSize(other), 0u);
        EXPECT_FALSE(pool.Resize(other, kThumbnail));
        EXPECT_FALSE(pool.Release(other));
    }
    EXPECT_EQ(pool.Allocate(100, false), nullptr);
    EXPECT_EQ(pool.Allocate(kChunk, false), nullptr);
    pool.Release(block);
}

TEST(BlockPool, AFreeTwiceOrAnAddressInsideABlockAborts)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test program
    // rather than straight after a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second block stays allocated, so the repeated release meets a run still in use rather
    // than an emptied one.
    EXPECT_DEATH(
        {
            platform::BlockPool pool;
            void* block = pool.Allocate(kThumbnail, false);
            void* other = pool.Allocate(kThumbnail, false);
            pool.Release(block);
            pool.Release(block);
            (void)other;
        },
        "");
    EXPECT_DEATH(
        {
            platform::BlockPool pool;
            auto* block = static_cast<unsigned char*>(pool.Allocate(kThumbnail, false));
            pool.Release(block + 64);
        },
        "");
}

// Threads allocating and freeing at once never get the same memory.
TEST(BlockPool, ThreadsNeverShareABlock)
{
    platform::BlockPool pool;
    // Each thread fills the first 4,096 bytes of its blocks with its own mark and checks both ends
    // of that stretch later; a block given to two threads would show the wrong mark.
    auto work = [&pool](unsigned char mark, bool* intact) {
        std::vector<unsigned char*> mine;
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 40; ++i) {
                // Sizes grow from 57,600 to 76,600 bytes over the 20 rounds, so the threads work
                // across several classes.
                auto* block = static_cast<unsigned char*>(pool.Allocate(kThumbnail + round * 1000, false));
                if (!block)
                    return;
                std::memset(block, mark, 4096);
                mine.push_back(block);
            }
            for (unsigned char* block : mine)
                *intact = *intact && block[0] == mark && block[4095] == mark;
            // Releasing every other block leaves 20 after the first round, 30 after the second and
            // 35 after the third, so old and new blocks of different sizes are live together.
            for (std::size_t i = 0; i < mine.size(); i += 2)
                pool.Release(mine[i]);
            std::vector<unsigned char*> kept;
            for (std::size_t i = 1; i < mine.size(); i += 2)
                kept.push_back(mine[i]);
            mine.swap(kept);
        }
        for (unsigned char* block : mine)
            pool.Release(block);
    };
    // Each thread writes only its own element, and the results are read after the joins, so no
    // lock is needed.
    bool intact[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, static_cast<unsigned char>(t + 1), &intact[t]);
    for (std::thread& thread : threads)
        thread.join();
    for (bool each : intact)
        EXPECT_TRUE(each);
    EXPECT_EQ(pool.BytesInUse(), 0u);
    EXPECT_LE(pool.BytesMapped(), kChunk);
}

#if defined(__SANITIZE_ADDRESS__)
// Reads past a block's size, of a freed block or of a run's untouched rest
// are reported as heap ones are.
TEST(BlockPool, FreedBlocksAndSlackArePoisoned)
{
    platform::BlockPool pool;
    auto* block = static_cast<unsigned char*>(pool.Allocate(kThumbnail, false));
    auto* next = static_cast<unsigned char*>(pool.Allocate(kThumbnail, false));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(__asan_region_is_poisoned(block, kThumbnail));
    // Poisoning follows the requested size, not the class size: the byte right after the thumbnail
    // is already off limits.
    EXPECT_TRUE(__asan_address_is_poisoned(block + kThumbnail));
    // Growing within the class keeps the block in place and opens just the 100 added bytes.
    ASSERT_TRUE(pool.Resize(block, kThumbnail + 100));
    EXPECT_FALSE(__asan_region_is_poisoned(block, kThumbnail + 100));
    EXPECT_TRUE(__asan_address_is_poisoned(block + kThumbnail + 100));
    pool.Release(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    // next is still allocated, which keeps the run mapped while its freed block and the part never
    // handed out are checked.
    EXPECT_TRUE(__asan_address_is_poisoned(next + 2 * pool.BlockSize(next)));
    pool.Release(next);
}
#endif
