/*
 * Checks the usable memory worked out from sample meminfo texts and from the running system, and
 * the free disk space of a folder.
 */
#include "memorystatus.h"
#include "volumes.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

TEST(MemoryStatus, UsableMemoryIsTheSmallerOfPhysicalAndAvailablePlusSwap)
{
    // In the first case 40000 + 30000 = 70000 kB exceeds the total of 65536, so the total counts.
    // In the second 20000 + 12768 = 32768 kB is smaller, so the sum does. A missing field gives 0.
    struct Case {
        const char* meminfo;
        uint64_t bytes;
    } cases[] = {
        {"MemTotal: 65536 kB\nMemFree: 1 kB\nMemAvailable: 40000 kB\nSwapTotal: 0 kB\nSwapFree: 30000 kB\n",
         65536ull * 1024},
        {"MemTotal: 65536 kB\nMemAvailable: 20000 kB\nSwapFree: 12768 kB\n", 32768ull * 1024},
        // Beyond 4 GB in bytes.
        {"MemTotal: 16777216 kB\nMemAvailable: 16000000 kB\nSwapFree: 8000000 kB\n", 16777216ull * 1024},
        {"MemTotal: 65536 kB\nMemAvailable: 20000 kB\n", 0}, // an old kernel without a field
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::UsableMemoryBytes(c.meminfo), c.bytes) << c.meminfo;
    EXPECT_GT(platform::UsableMemoryBytes(), 0u);
}

TEST(MemoryStatus, FreeDiskBytesOfAFolderAndOfNothing)
{
    EXPECT_GT(platform::FreeDiskBytes(zvtest::TestHome()), 0u);
    EXPECT_EQ(platform::FreeDiskBytes(zvtest::TestHome() + "no/such/folder"), 0u);
}
