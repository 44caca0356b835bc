#include "memory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Memory, FailAfterCountsThenFailsUntilReset)
{
    platform::FailAllocationsAfter(2);
    void* a = platform::Allocate(10);
    void* b = platform::AllocateZeroed(10);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(platform::Allocate(10), nullptr);
    EXPECT_EQ(platform::BlockAlloc(10), nullptr);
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
    EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);
    std::memcpy(p, "abcd", 4);
    EXPECT_FALSE(platform::BlockUnlock(h));
    ASSERT_TRUE(platform::BlockRealloc(h, 1000));
    EXPECT_EQ(platform::BlockSize(h), 1000u);
    EXPECT_EQ(std::memcmp(platform::BlockLock(h), "abcd", 4), 0);
    platform::FailAllocationsAfter(0);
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
