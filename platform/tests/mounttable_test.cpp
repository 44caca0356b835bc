/*
 * Checks which mounts count as drives, when a drive is ready, whether two paths share a drive and
 * which folders belong to the system. FakeMounts supplies the mount table and Write replaces its
 * content, so drives can come and go without any real mounting, while their folders are really
 * made below the test home. The tests for SameDrive and system folders use no fake table.
 */
#include "mounttable.h"
#include "shelltesting.h"
#include "volumes.h"

#include <gtest/gtest.h>

#include <unistd.h>

using shelltest::FakeMounts;

TEST(MountTable, DrivesAreTheRealFileSystemsMountedOnFolders)
{
    const std::string home = zvtest::TestHome();
    ASSERT_TRUE(shelltest::MakeFolder(home + "card"));
    ASSERT_TRUE(shelltest::MakeFolder(home + "with blank"));
    ASSERT_TRUE(shelltest::MakeFolder(home + "scratch"));
    FakeMounts mounts({{"/proc", "proc"},
                       {home + "card", "vfat"},
                       {home + "scratch", "tmpfs"},
                       {home + "gone", "ext4"},  // its folder does not exist
                       {home + "with blank", "ext4"},
                       {"/etc/hostname", "ext4"}});  // a file bound over a file

    std::vector<platform::MountEntry> table = platform::ReadMountTable();
    // Six mounts are listed but seven read, because the fake table begins with an entry for "/".
    // Each index is therefore one higher than the place in the list: the card is 2 and the folder
    // with a blank 5.
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[5].point, home + "with blank") << "\\040 is a blank";
    EXPECT_EQ(table[2].type, "vfat");
    EXPECT_EQ(table[2].source, "/dev/sd23");

    std::vector<std::string> points;
    for (const platform::MountEntry& drive : platform::Drives())
        points.push_back(drive.point);
    // proc and tmpfs drop out by type, "gone" because its folder is missing and /etc/hostname
    // because it is a file. The rest keep the order of the table.
    EXPECT_EQ(points, (std::vector<std::string>{"/", home + "card", home + "with blank"}));
    // MountPointOf reads the same table.
    EXPECT_EQ(platform::MountPointOf(home + "card/DCIM/x.jpg"), home + "card");

    // A pseudo file system mounted over a drive hides it.
    mounts.Write({{home + "card", "vfat"}, {home + "card", "tmpfs"}});
    // Only "/" is left: of two mounts on one folder the later one counts, and tmpfs is no drive.
    EXPECT_EQ(platform::Drives().size(), 1u);
}

TEST(MountTable, DriveReadyWhileMountedAndReadable)
{
    const std::string home = zvtest::TestHome();
    ASSERT_TRUE(shelltest::MakeFolder(home + "card"));
    ASSERT_TRUE(shelltest::MakeFolder(home + "cd"));
    FakeMounts mounts({{home + "card", "vfat"}});
    EXPECT_TRUE(platform::IsDriveReady(home + "card"));
    EXPECT_TRUE(platform::IsDriveReady(home + "card/"));
    EXPECT_TRUE(platform::IsDriveReady("/"));
    EXPECT_FALSE(platform::IsDriveReady(home + "cd")) << "its folder is there, nothing is mounted on it";
    EXPECT_FALSE(platform::IsDriveReady(home + "missing"));
    // Taken out: the card's folder stays, the drive is not ready.
    mounts.Write({});
    // The folder still exists, so this answer has to come from the changed mount table.
    EXPECT_FALSE(platform::IsDriveReady(home + "card"));
    if (::geteuid() != 0) {  // the superuser reads every folder
        // Mounted again, but with mode 0 on its folder: an entry in the table is not enough if the
        // folder cannot be read.
        mounts.Write({{home + "card", "vfat"}});
        ::chmod((home + "card").c_str(), 0);
        EXPECT_FALSE(platform::IsDriveReady(home + "card"));
        ::chmod((home + "card").c_str(), 0755);
    }
}

TEST(MountTable, SameDriveIsTheSameDevice)
{
    const std::string home = zvtest::TestHome();
    ASSERT_TRUE(shelltest::MakeFolder(home + "a"));
    EXPECT_TRUE(platform::SameDrive(home + "a", home));
    EXPECT_TRUE(platform::SameDrive(home + "a/not/yet/made", home)) << "the nearest existing folder counts";
    // /proc is a file system of its own, so its device differs from that of the test home.
    EXPECT_FALSE(platform::SameDrive(home, "/proc"));
}

TEST(MountTable, SystemFolders)
{
    // A trailing slash and ".." do not change the answer. /usr/share/doc shows that a folder below
    // a system folder is not one by that alone.
    const std::pair<std::string, bool> cases[] = {
        {"/", true},          {"/usr", true},         {"/usr/", true},      {"/etc", true},
        {"/usr/bin", true},   {"/usr/share/doc", false}, {zvtest::TestHome(), false}, {"/usr/../etc", true},
    };
    for (const auto& [path, system] : cases)
        EXPECT_EQ(platform::IsSystemFolder(path), system) << path;
}
