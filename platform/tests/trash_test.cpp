/*
 * Moves files to the home trash and checks the two halves that must agree: the file itself under
 * files/ and its record under info/. The clock is fixed, so the deletion date can be compared as
 * exact text. Failed moves must leave the original in place and no record behind.
 */
#include "trash.h"

#include "platform/testing/fakeclock.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat also finds a link whose target is gone.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

struct TrashTest : ::testing::Test {
    // 2004-08-31 22:32:08 in the test's time zone.
    TrashTest() : clock(Local(2004, 8, 31, 22, 32, 8)) { ::mkdir(folder.c_str(), 0700); }

    static std::time_t Local(int y, int mo, int d, int h, int mi, int s)
    {
        struct tm t {};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // -1 lets mktime work out whether summer time applies on that date.
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

    zvtest::FakeClock clock;
    // The blank and the percent sign must be encoded in the record's Path, as %20 and %25, while
    // the names under files/ and info/ stay plain.
    std::string folder = zvtest::TestHome() + "pictures 100%/";
    std::string trash = zvtest::TestHome() + "data/Trash/";
};

} // namespace

TEST_F(TrashTest, FileMovesIntoHomeTrashWithItsInfo)
{
    ASSERT_TRUE(zvtest::WriteFile(folder + "IMG 1.JPG", "picture"));
    EXPECT_EQ(platform::TrashFolderFor(folder + "IMG 1.JPG"), trash);
    ASSERT_TRUE(platform::MoveToTrash(folder + "IMG 1.JPG"));

    EXPECT_FALSE(Exists(folder + "IMG 1.JPG"));
    EXPECT_EQ(zvtest::ReadFile(trash + "files/IMG 1.JPG"), "picture");
    std::string encoded = zvtest::TestHome() + "pictures%20100%25/IMG%201.JPG";
    EXPECT_EQ(zvtest::ReadFile(trash + "info/IMG 1.JPG.trashinfo"),
              "[Trash Info]\nPath=" + encoded + "\nDeletionDate=2004-08-31T22:32:08\n");
}

TEST_F(TrashTest, SecondFileOfTheSameNameGetsAFreeName)
{
    ASSERT_TRUE(zvtest::WriteFile(folder + "a.jpg", "first"));
    ASSERT_TRUE(platform::MoveToTrash(folder + "a.jpg"));
    ASSERT_TRUE(zvtest::WriteFile(folder + "a.jpg", "second"));
    ASSERT_TRUE(platform::MoveToTrash(folder + "a.jpg"));

    EXPECT_EQ(zvtest::ReadFile(trash + "files/a.jpg"), "first");
    // The number goes before the extension, so the file keeps its type, and the record takes the
    // same new name.
    EXPECT_EQ(zvtest::ReadFile(trash + "files/a.2.jpg"), "second");
    EXPECT_TRUE(Exists(trash + "info/a.2.jpg.trashinfo"));
}

TEST_F(TrashTest, FailureLeavesTheFileAndNoTrace)
{
    EXPECT_FALSE(platform::MoveToTrash(folder + "missing.jpg"));

    // A Trash whose files/ is not a folder: the info is written, the move
    // fails, and the info goes again.
    ASSERT_TRUE(zvtest::WriteFile(folder + "kept.jpg", "kept"));
    ::mkdir(trash.c_str(), 0700);
    // A plain file in the place of the folder makes the move fail after the record is written.
    ASSERT_TRUE(zvtest::WriteFile(trash + "files", "not a folder"));
    EXPECT_FALSE(platform::MoveToTrash(folder + "kept.jpg"));
    EXPECT_EQ(zvtest::ReadFile(folder + "kept.jpg"), "kept");
    EXPECT_FALSE(Exists(trash + "info/kept.jpg.trashinfo"));
}
