/*
 * Looks strings up by id, directly in a table and through the current table, which may be null.
 */
#include "resourcestrings.h"

#include <gtest/gtest.h>

#include <cstring>

const platform::StringTable& platform_test_strings();

TEST(ResourceStrings, TableFindsEveryIdAndNothingElse)
{
    const platform::StringTable& table = platform_test_strings();
    EXPECT_STREQ(table.Find(3), "three \"quoted\"\tand a tab");
    EXPECT_STREQ(table.Find(7), "seven");
    EXPECT_STREQ(table.Find(65535), "last");
    // These ids lie next to real ones or outside 16 bits; 65536 cut to 16 bits would become 0.
    for (unsigned missing : {0u, 4u, 8u, 65534u, 65536u})
        EXPECT_EQ(table.Find(missing), nullptr) << missing;
}

TEST(ResourceStrings, LoadReadsTheCurrentTable)
{
    platform::SetCurrentStringTable(nullptr);
    EXPECT_EQ(platform::LoadResourceString(7), nullptr);
    platform::SetCurrentStringTable(&platform_test_strings());
    EXPECT_STREQ(platform::LoadResourceString(7), "seven");
    // Leaves no current table behind for later tests.
    platform::SetCurrentStringTable(nullptr);
}
