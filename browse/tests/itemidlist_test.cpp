/*
 * Checks that an absolute path becomes a list of items, each led by a two-byte size that counts
 * itself, as in 6 for "home".
 */
#include "itemidlist.h"

#include <gtest/gtest.h>

TEST(ItemIdList, OneItemPerComponentClosedByAZeroSize)
{
    std::vector<uint8_t> list = ItemIdListFromPath("/home/ann/IMG 1.JPG");
    const uint8_t expected[] = {6, 0, 'h', 'o', 'm', 'e', 5, 0, 'a', 'n', 'n', 11, 0, 'I', 'M', 'G', ' ', '1',
                                '.', 'J', 'P', 'G', 0, 0};
    EXPECT_EQ(list, std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(ItemIdListSize(list.data()), list.size());

    // "/" leaves only the two closing bytes; "//a//" skips its empty components for 3 + 2 = 5;
    // "/a/bc" takes 3 + 4 + 2 = 9.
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
