#include "mounttablewatch.h"
#include "shelltesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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
    watch.Check();
    watch.Check();
    EXPECT_EQ(changes, 1);
}
