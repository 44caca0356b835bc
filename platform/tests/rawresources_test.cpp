/*
 * Looks resources up by type and id together, first in a table directly, then through
 * FindRawResource, which uses the table last set as current.
 */
#include "rawresources.h"

#include <gtest/gtest.h>

using platform::RawResource;
using platform::RawTable;

TEST(RawResources, FoundByTypeAndId)
{
    static const unsigned char a[] = {1}, b[] = {2, 2}, c[] = {3, 3, 3};
    const RawResource entries[] = {{"GIF", 7, a, 1}, {"JPG", 7, b, 2}, {"JPG", 1266, c, 3}};
    RawTable table(entries, 3);
    struct Case {
        const char* type;
        unsigned id;
        const unsigned char* bytes; // null: not found
    };
    // Two entries share id 7 and two share type JPG, so matching half a key finds wrong bytes;
    // "jpg" shows that case counts.
    const Case cases[] = {{"JPG", 1266, c}, {"JPG", 7, b}, {"GIF", 7, a}, {"jpg", 1266, nullptr},
                          {"JPG", 1265, nullptr}, {"PNG", 7, nullptr}, {"", 0, nullptr}};
    for (const Case& k : cases) {
        const RawResource* found = table.Find(k.type, k.id);
        EXPECT_EQ(found ? found->bytes : nullptr, k.bytes) << k.type << " " << k.id;
    }

    EXPECT_EQ(platform::FindRawResource("JPG", 1266), nullptr); // no table yet
    platform::SetCurrentRawTable(&table);
    ASSERT_NE(platform::FindRawResource("JPG", 1266), nullptr);
    EXPECT_EQ(platform::FindRawResource("JPG", 1266)->size, 3u);
    // The table is a local, so the current pointer is cleared before it dies.
    platform::SetCurrentRawTable(nullptr);
}
