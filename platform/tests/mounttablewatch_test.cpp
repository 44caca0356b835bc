/*
 * Counts the changed signals of the watch, first against a faked mount table with Check called by
 * hand, then against a real bind mount that is reported through the event loop. The first test
 * shows that the drives are compared and not the raw table, since an added proc entry stays
 * silent. The second skips itself where the system refuses a private mount namespace or where the
 * bind mount does not show up as a drive.
 */
#include "mounttablewatch.h"
#include "shelltesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <sched.h>
#include <sys/mount.h>

TEST(MountTableWatch, SaysChangedWhenTheDrivesDiffer)
{
    int argc = 1;
    char name[] = "watch";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::string home = zvtest::TestHome();
    ASSERT_TRUE(shelltest::MakeFolder(home + "card"));
    shelltest::FakeMounts mounts({{home + "card", "vfat"}});

    platform::MountTableWatch watch;
    int changes = 0;
    QObject::connect(&watch, &platform::MountTableWatch::changed, [&] { ++changes; });
    watch.Check();
    EXPECT_EQ(changes, 0);
    mounts.Write({{home + "card", "vfat"}, {"/proc", "proc"}});  // a mount that is no drive
    watch.Check();
    EXPECT_EQ(changes, 0);
    mounts.Write({});  // the card taken out
    // The first Check reports the missing card; the second finds the same empty list and adds
    // nothing, so the count is 1 and not 2.
    watch.Check();
    watch.Check();
    EXPECT_EQ(changes, 1);
}

// A real mount in a mount namespace of the test's own: the kernel's POLLPRI reaches the watch.
TEST(MountTableWatch, AMountOfADriveIsTheDeviceChange)
{
    int argc = 1;
    char name[] = "watch";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // A new mount namespace can still share mount events with its parent, so the whole tree is
    // made private before anything is mounted.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of our own here";
    const std::string home = zvtest::TestHome();
    ASSERT_TRUE(shelltest::MakeFolder(home + "from"));
    ASSERT_TRUE(shelltest::MakeFolder(home + "mounted"));
    platform::MountTableWatch watch;
    int changes = 0;
    QObject::connect(&watch, &platform::MountTableWatch::changed, [&] { ++changes; });
    if (::mount((home + "from").c_str(), (home + "mounted").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot mount here";
    bool drive = false;
    for (const platform::MountEntry& entry : platform::Drives())
        drive = drive || entry.point == home + "mounted";
    if (!drive) {
        ::umount((home + "mounted").c_str());
        GTEST_SKIP() << "the test's folders lie on a memory file system, which gives no drive";
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The signal can only arrive while events are processed; five seconds bound the wait if it
    // does not come.
    while (changes == 0 && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ::umount((home + "mounted").c_str());
    EXPECT_EQ(changes, 1);
}
