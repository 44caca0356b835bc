#include "folderwatch.h"
#include "shelltesting.h"

#include "platform/testing/runprogram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <vector>

using platform::FolderWatch;
using Change = FolderWatch::Change;
using namespace std::chrono_literals;

namespace {

// home/parent holds the shown folder, a sibling with a child folder, and a file.
struct FolderWatchTest : ::testing::Test {
    FolderWatchTest()
    {
        for (const char* folder : {"parent", "parent/shown", "parent/sibling", "parent/sibling/child"})
            shelltest::MakeFolder(home + folder);
    }
    // Runs a shell command in another process.
    void Outside(const std::string& command)
    {
        ASSERT_EQ(zvtest::RunProgram("/bin/sh", {"-c", command}).exitCode, 0) << command;
    }
    // The changes that arrive until done says they are in (a loaded machine may
    // be seconds late; at most 10 s), and then within a quiet time, so that
    // changes that should not come have had their chance.
    std::vector<Change> Collect(const std::function<bool()>& done = nullptr, std::chrono::milliseconds quiet = 400ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (done && !done() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto end = std::chrono::steady_clock::now() + quiet;
        while (std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::vector<Change> got;
        got.swap(changes);
        return got;
    }
    int argc = 1;
    char name[8] = "watch";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QObject receiver;
    std::vector<Change> changes;
    FolderWatch watch{&receiver, [this](Change c) { changes.push_back(c); }};
    const std::string home = zvtest::TestHome();
};

bool Has(const std::vector<Change>& changes, Change c)
{
    return std::find(changes.begin(), changes.end(), c) != changes.end();
}

} // namespace

TEST_F(FolderWatchTest, FilesInTheFolderAndFoldersNearItAreReported)
{
    ASSERT_TRUE(watch.Start(home + "parent/shown/"));
    const std::string shown = home + "parent/shown";
    Outside("for i in $(seq 1 20); do echo x > '" + shown + "'/IMG_$i.JPG; done");
    std::vector<Change> got = Collect([&] { return Has(changes, Change::FolderChanged); });
    EXPECT_TRUE(Has(got, Change::FolderChanged));
    EXPECT_FALSE(Has(got, Change::TreeChanged));

    struct Case {
        std::string command;
        bool folder, tree;
    } cases[] = {
        {"mv '" + shown + "/IMG_1.JPG' '" + shown + "/renamed.JPG'", true, false},
        {"rm '" + shown + "/IMG_2.JPG'", true, false},
        {"mkdir '" + shown + "/new'", false, true},             // a folder in the folder
        {"mkdir '" + home + "parent/beside'", false, true},     // a folder in the parent
        {"mkdir '" + home + "parent/beside/below'", false, true},  // in a subfolder that came later
        {"mv '" + home + "parent/sibling/child' '" + home + "parent/sibling/kid'", false, true},
        {"echo x > '" + home + "parent/file.txt'", false, false},  // a file in the parent
        {"mkdir '" + home + "parent/sibling/kid/deeper'", false, false},  // past the watch set
    };
    for (const Case& c : cases) {
        Outside(c.command);
        got = Collect([&] {
            return (!c.folder || Has(changes, Change::FolderChanged)) && (!c.tree || Has(changes, Change::TreeChanged));
        });
        EXPECT_EQ(Has(got, Change::FolderChanged), c.folder) << c.command;
        EXPECT_EQ(Has(got, Change::TreeChanged), c.tree) << c.command;
    }
    EXPECT_TRUE(watch.IsRunning());
}

TEST_F(FolderWatchTest, TheFolderDeletedFromOutsideEndsTheWatch)
{
    ASSERT_TRUE(watch.Start(home + "parent/shown"));
    Outside("echo x > '" + home + "parent/shown/a.jpg'; rm -r '" + home + "parent/shown'");
    std::vector<Change> got = Collect([&] { return Has(changes, Change::TreeChanged) && !watch.IsRunning(); });
    EXPECT_TRUE(Has(got, Change::TreeChanged));
    EXPECT_FALSE(watch.IsRunning());
    watch.Stop();  // joins the ended thread
    EXPECT_FALSE(watch.Start(home + "parent/shown")) << "a missing folder cannot be watched";
    EXPECT_FALSE(watch.IsRunning());
}

TEST_F(FolderWatchTest, StopEndsTheThreadAtOnceAndNothingMoreArrives)
{
    ASSERT_TRUE(watch.Start(home + "parent/shown"));
    ASSERT_TRUE(watch.Start(home + "parent/sibling")) << "a new start stops the old watcher first";
    auto before = std::chrono::steady_clock::now();
    watch.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(watch.IsRunning());
    Outside("echo x > '" + home + "parent/sibling/a.jpg'; echo x > '" + home + "parent/shown/a.jpg'");
    EXPECT_TRUE(Collect(nullptr, 200ms).empty());
}

TEST_F(FolderWatchTest, TheRootOfADriveIsWatchedAsAnyFolder)
{
    ASSERT_TRUE(watch.Start("/"));
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    // A folder whose parent holds more subfolders than the cap is still watched.
    Outside("cd '" + home + "parent' && mkdir $(seq -f 'many%g' 1 1100)");
    ASSERT_TRUE(watch.Start(home + "parent/shown"));
    Outside("echo x > '" + home + "parent/shown/a.jpg'");
    EXPECT_TRUE(Has(Collect([&] { return Has(changes, Change::FolderChanged); }), Change::FolderChanged));
}
