/*
 * Checks the byte form of item id lists, where each item starts with a two-byte size, low byte
 * first, that counts itself, and a zero size closes the list. Lists built from paths and from
 * strings are measured, split and joined again.
 */
#include "itemidlist.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ItemIdList, OneItemPerComponentClosedByAZeroSize)
{
    std::vector<uint8_t> list = ItemIdListFromPath("/home/ann/IMG 1.JPG");
    const uint8_t expected[] = {6, 0, 'h', 'o', 'm', 'e', 5, 0, 'a', 'n', 'n', 11, 0, 'I', 'M', 'G', ' ', '1',
                                '.', 'J', 'P', 'G', 0, 0};
    EXPECT_EQ(list, std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(ItemIdListSize(list.data()), list.size());

    // An item takes its length plus 2, and the end takes 2: "/a/bc" is 3 + 4 + 2 = 9. Doubled
    // slashes add no item, so "//a//" is 3 + 2 = 5.
    const std::pair<const char*, std::size_t> sizes[] = {{"/", 2}, {"//a//", 5}, {"/a/bc", 9}};
    for (auto [path, size] : sizes) {
        std::vector<uint8_t> l = ItemIdListFromPath(path);
        EXPECT_EQ(l.size(), size) << path;
        EXPECT_EQ(ItemIdListSize(l.data()), size) << path;
    }
    EXPECT_TRUE(ItemIdListFromPath("relative/x.jpg").empty());
    EXPECT_TRUE(ItemIdListFromPath("").empty());
    EXPECT_EQ(ItemIdListSize(nullptr), 0u);
}

TEST(ItemIdList, ItemsSplitAndJoinBack)
{
    // The explicit length of 9 keeps the leading zero byte, which would otherwise end the string
    // at once.
    ItemIdList computer = ItemIdListOf({std::string("\0computer", 9), "/media/card"});
    EXPECT_EQ(ItemIdsOf(computer), (std::vector<std::string>{std::string("\0computer", 9), "/media/card"}));
    ItemIdList joined = JoinItemIdLists(computer, ItemIdListFromPath("/DCIM/100"));
    EXPECT_EQ(ItemIdsOf(joined).size(), 4u);
    EXPECT_EQ(ItemIdListSize(joined.data()), joined.size());
    EXPECT_TRUE(ItemIdsOf(ItemIdListOf({})).empty());
    // A size running past the end, or too small to count itself, is no list.
    EXPECT_TRUE(ItemIdsOf(ItemIdList{9, 0, 'a', 0, 0}).empty());
    EXPECT_TRUE(ItemIdsOf(ItemIdList{1, 0, 0, 0}).empty());
    // 0xFFFE + 2 is 0x10000, one more than a two-byte size can hold.
    EXPECT_TRUE(ItemIdListOf({std::string(0xFFFE, 'x')}).empty());
}
