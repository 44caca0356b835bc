/*
 * Tests name handling that ignores case: wildcard patterns, lookup in a folder, path resolution
 * and filtered listing. The pattern tests work on strings alone. The lookup tests create real
 * folders with mixed-case names, because results must carry the spelling on disk and not the one
 * asked for.
 */
#include "filenames.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using platform::MatchesNamePattern;

TEST(FileNames, PatternsIgnoreCase)
{
    // A pattern must cover the whole name: eight '?' reject the seven digits of "2026051". "*.*"
    // also takes names without a dot, and "*?" needs at least one character. For "pic.nvq.nvq" the
    // star must reach past the first ".nvq", or text would be left over.
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"ORDER.????????.????", "order.20260517.0003", true},
        {"ORDER.????????.????", "ORDER.2026051.0003", false},
        {"ORDER.????????.????", "ORDER.20260517.00031", false},
        {"*.jpg", "Photo.JPG", true},
        {"*.jpg", "photo.jpeg", false},
        {"*.*", "README", true},
        {"PIC??.NVQ", "pic01.nvq", true},
        {"?.txt", "ü.txt", true}, // one character, two bytes
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*.nvq", "pic.nvq.nvq", true},
        {"*?", "", false},
        {"**a", "ba", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FileNames, PatternsWithManyStarsStayFast)
{
    // Would take exponential time with a backtracking matcher.
    std::string name(5000, 'a');
    // With no 'b' in the name, a backtracking matcher would try every way of sharing the letters
    // among the stars before giving up.
    EXPECT_FALSE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*a", name));
}

TEST(FileNames, LookupAndResolutionIgnoreCase)
{
    std::string root = zvtest::TestHome() + "look/";
    ::mkdir(root.c_str(), 0700);
    ::mkdir((root + "Orders").c_str(), 0700);
    ASSERT_TRUE(zvtest::WriteFile(root + "Orders/Order.DAT", "x"));

    EXPECT_EQ(platform::FindNameInFolder(root, "orders"), "Orders");
    EXPECT_EQ(platform::FindNameInFolder(root, "missing"), std::nullopt);
    EXPECT_TRUE(platform::NamesEqualIgnoreCase("Order.DAT", "order.dat"));
    EXPECT_FALSE(platform::NamesEqualIgnoreCase("Order.DAT", "order.da"));

    EXPECT_EQ(platform::ResolvePathIgnoreCase(root + "ORDERS/order.dat"), root + "Orders/Order.DAT");
    // Parts that exist get their spelling on disk, so "orders" becomes "Orders", while the missing
    // "new.dat" stays as given. When the first part is missing, everything after it is kept
    // unchanged too.
    EXPECT_EQ(platform::ResolvePathIgnoreCase(root + "orders/new.dat"), root + "Orders/new.dat");
    EXPECT_EQ(platform::ResolvePathIgnoreCase(root + "nowhere/a/b"), root + "nowhere/a/b");

    auto names = platform::ListFolder(root + "Orders", "*.dat");
    EXPECT_EQ(names, std::vector<std::string>{"Order.DAT"});
    EXPECT_TRUE(platform::ListFolder(root + "Orders", "*.jpg").empty());
}
