/*
 * Checks that the descriptor and directory owners close what they hold exactly when they should,
 * by asking the system whether the number is still open.
 */
#include "uniquefd.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// F_GETFD only reads the descriptor's flags, so it fails on a closed number and changes nothing on
// an open one.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

} // namespace

TEST(UniqueFd, ClosesOnceWhateverWayItIsLeft)
{
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    int kept;
    {
        platform::UniqueFd a(pipes[0]);
        platform::UniqueFd b(pipes[1]);
        platform::UniqueFd moved(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(moved.Get(), pipes[0]);
        // A move over an owner closes what it held.
        moved = std::move(b);
        EXPECT_FALSE(IsOpen(pipes[0]));
        EXPECT_TRUE(IsOpen(pipes[1]));
        kept = moved.Release();
        EXPECT_FALSE(moved);
        // Closing an empty owner does nothing and counts as success.
        EXPECT_EQ(moved.Close(), 0);
    }
    // Released: still open after the owner went; closed by the next owner's Close.
    ASSERT_TRUE(IsOpen(kept));
    platform::UniqueFd last(kept);
    EXPECT_EQ(last.Close(), 0);
    EXPECT_FALSE(IsOpen(kept));
    EXPECT_EQ(last.Close(), 0);
}

TEST(UniqueDir, ListsAndClosesTheFolder)
{
    std::string folder = zvtest::TestHome();
    ASSERT_TRUE(zvtest::WriteFile(folder + "one.txt", "1"));
    platform::UniqueDir dir(folder.c_str());
    ASSERT_TRUE(dir);
    bool seen = false;
    while (dirent* entry = dir.Next())
        seen = seen || std::string(entry->d_name) == "one.txt";
    EXPECT_TRUE(seen);
    // Noted before the owner is replaced, to check afterwards that the old folder was closed.
    int fd = ::dirfd(dir.Get());
    dir = platform::UniqueDir((folder + "missing").c_str());
    EXPECT_FALSE(dir);
    // The reason for the failed open must survive the assignment, which also closes the old
    // folder.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(IsOpen(fd));
}
