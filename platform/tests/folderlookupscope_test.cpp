/*
 * Checks that file lookups made inside a FolderLookupScope give the same answers as plain lookups
 * of the whole path. The expected answers are taken as strings before the test makes its scope,
 * then every path is asked for twice within the scope and compared. Files are then changed and
 * deleted under the same scope to see that the answers follow, and a second test tracks which
 * scope Current returns as scopes nest and end.
 */
#include "folderlookupscope.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::FileInfo;
using platform::FolderLookupScope;

namespace {

std::string Home(const std::string& name) { return zvtest::TestHome() + name; }

// found, then the fields a caller reads.
std::string Answer(const std::string& path)
{
    FileInfo info;
    if (!platform::GetFileInfo(path, info))
        return "none";
    // Size, mode, kind and both times go into one string, so a single comparison covers them all;
    // a failed lookup is the bare word none.
    return std::to_string(info.size) + " " + std::to_string(info.mode) + (info.isFolder ? " folder " : " file ") +
           std::to_string(info.modified) + " " + std::to_string(info.created);
}

} // namespace

TEST(FolderLookupScope, AnswersAsLookingUpTheWholePathDoes)
{
    ::mkdir(Home("one").c_str(), 0755);
    ::mkdir(Home("two").c_str(), 0755);
    ASSERT_TRUE(zvtest::WriteFile(Home("one/a"), "aaaa"));
    ASSERT_TRUE(zvtest::WriteFile(Home("two/b"), "bb"));
    ASSERT_TRUE(zvtest::WriteFile(Home("one/c"), "c"));
    ASSERT_EQ(::symlink(Home("two/b").c_str(), Home("one/link").c_str()), 0);
    ASSERT_EQ(::symlink(Home("gone").c_str(), Home("one/dangling").c_str()), 0);
    ::chmod(Home("one/c").c_str(), 0444);
    // Folders asked for in turn, so the scope's folder changes back and forth.
    const std::string paths[] = {Home("one/a"),       Home("two/b"),   Home("one/c"),     Home("one/link"),
                                 Home("one/dangling"), Home("one/none"), Home("gone/a"),    Home("one"),
                                 Home("one/"),         Home("one/."),    Home("two/../one/a"), "/",
                                 "not-in-the-working-folder"};
    // Filled before the scope below exists; taken inside it, the scope would be compared with
    // itself.
    std::vector<std::string> whole;
    for (const std::string& path : paths)
        whole.push_back(Answer(path));
    // Known answers for a few paths, since a lookup that failed for everything would still agree
    // with itself in the comparison below. The file one/a holds four bytes, so its answer starts
    // with "4 ".
    EXPECT_EQ(whole[0].substr(0, 2), "4 ");
    EXPECT_EQ(whole[3].substr(0, 2), "2 ") << "a link is followed";
    EXPECT_EQ(whole[4], "none");
    EXPECT_EQ(whole[6], "none");

    FolderLookupScope scope;
    ASSERT_EQ(FolderLookupScope::Current(), &scope);
    // The second round returns to folders already asked for in the first, the missing one
    // included.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(paths); ++i)
            EXPECT_EQ(Answer(paths[i]), whole[i]) << paths[i];

    // Attributes are read when asked, not kept from an earlier look.
    ASSERT_TRUE(zvtest::WriteFile(Home("one/a"), "aaaaaaa"));
    EXPECT_EQ(Answer(Home("one/a")).substr(0, 2), "7 ");
    ASSERT_EQ(::unlink(Home("two/b").c_str()), 0);
    EXPECT_EQ(Answer(Home("two/b")), "none");
}

TEST(FolderLookupScope, TheInnermostScopeIsUsedUntilItEnds)
{
    EXPECT_EQ(FolderLookupScope::Current(), nullptr);
    {
        FolderLookupScope outer;
        {
            FolderLookupScope inner;
            EXPECT_EQ(FolderLookupScope::Current(), &inner);
        }
        EXPECT_EQ(FolderLookupScope::Current(), &outer);
    }
    EXPECT_EQ(FolderLookupScope::Current(), nullptr);
}
