// Quelvar's link to Uplinker on a session bus of the test's own: the calls as
// Uplinker receives them, and the start-up against a missing Uplinker, a
// process that never answers, and the real program.
#include "nvqcommclient.h"
#include "recordingcommservice.h"
#include "uploadprogram.h"

#include "platform/files/fileio.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/processes.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/privatebus.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "uplinker/nvqcomm.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>

const platform::StringTable& quelvar_strings();

namespace {

using namespace std::chrono_literals;

// Members are built in the order they are declared: the bus comes before the application object
// and is torn down after it. The application keeps references to argc and argv, so these are
// members too and outlive it.
class UploadLinkTest : public testing::Test {
protected:
    UploadLinkTest() { platform::SetCurrentStringTable(&quelvar_strings()); }
    void SetUp() override { ASSERT_TRUE(bus.Ready()); }

    // A program folder of the test's own, so no other test's Uplinker counts as running.
    std::string ProgramFolder()
    {
        // The result of mkdir is ignored, so a repeated call just returns the same path.
        std::string folder = zvtest::TestHome() + "program/";
        ::mkdir(folder.c_str(), 0700);
        return folder;
    }
    // The process that owns Uplinker's name, 0 when none.
    uint32_t NameOwnerPid()
    {
        // The bus itself is asked, so this works even when the owner answers no calls. A name
        // without an owner gives an error reply, hence 0.
        auto reply = QDBusConnection::sessionBus().interface()->servicePid(nvqcomm::kServiceName);
        return reply.isValid() ? reply.value() : 0;
    }

    zvtest::PrivateBus bus;
    int argc = 1;
    char name[8] = "quelvar";
    char* argv[2] = {name, nullptr};
    QCoreApplication qt{argc, argv};
    zvtest::ScriptedMessages messages;
};

// Runs each call of the link against the recorder and compares the whole list at the end, which
// checks order and arguments together.
TEST_F(UploadLinkTest, TheFiveCallsReachUplinkerWithTheirArguments)
{
    RecordingCommService service;
    ASSERT_TRUE(service.Registered());
    std::unique_ptr<NVQCommClient> link = NVQCommClient::Bind(QDBusConnection::sessionBus());
    ASSERT_TRUE(link);
    link->SetCheckForDrders(false);
    link->Log(2, "Unable to package order");
    link->SetCheckForDrders(true);
    link->UploadOptionsChanged();
    // The first path has no closing slash and the second has one; both must arrive unchanged, with
    // their bars.
    EXPECT_TRUE(link->SendSelectedOrders("/o/ORDER.20240101.0001|/o/ORDER.20240101.0002/|"));
    EXPECT_FALSE(link->IsSendingOrder());
    // False is also what a failed call gives, so only the change to true proves that the answer
    // comes from the service.
    service.Object().sending = true;
    EXPECT_TRUE(link->IsSendingOrder());
    EXPECT_EQ(service.Object().Calls(), (std::vector<std::string> {
                                            "CheckForDrders=false",
                                            "Log(2,Unable to package order)",
                                            "CheckForDrders=true",
                                            "UploadOptionsChanged()",
                                            "SendSelectedOrders(/o/ORDER.20240101.0001|/o/ORDER.20240101.0002/|)",
                                            "IsSendingOrder()",
                                            "IsSendingOrder()",
                                        }));
}

TEST_F(UploadLinkTest, CallsWithNoOneAnsweringCountAsWithoutALink)
{
    std::unique_ptr<NVQCommClient> link;
    {
        RecordingCommService service;
        ASSERT_TRUE(service.Registered());
        link = NVQCommClient::Bind(QDBusConnection::sessionBus());
        ASSERT_TRUE(link);
        // The recorder would now answer true to both questions, so the false answers after this
        // block can only come from calls that nobody served.
        service.Object().sending = true;
    }
    EXPECT_FALSE(link->IsSendingOrder());
    EXPECT_FALSE(link->SendSelectedOrders("/o/ORDER.20240101.0001|"));
    // These two return nothing to check; the test only needs them to come back without a service.
    link->SetCheckForDrders(false);
    link->Log(0, "Order placed");
    EXPECT_EQ(NVQCommClient::Bind(QDBusConnection::sessionBus()), nullptr);
}

TEST_F(UploadLinkTest, AMissingUplinkerIsLookedForTenSecondsThenStartUpEnds)
{
    // The pauses go to the fake clock and are noted through onSleep, so the ten seconds (100 times
    // 100 ms) need not really pass.
    zvtest::FakeClock clock;
    std::vector<unsigned> sleeps;
    clock.onSleep = [&](unsigned ms) { sleeps.push_back(ms); };
    std::unique_ptr<NVQCommClient> link;
    // No program was copied into the folder. False tells the caller to end the start-up, unlike
    // the silent Uplinker in the next test, where it goes on.
    EXPECT_FALSE(uploadprogram::StartUploadProgram(ProgramFolder(), link));
    EXPECT_EQ(link, nullptr);
    // 101 checks: one at once, then one after each of 100 pauses of 100 ms.
    EXPECT_EQ(sleeps, std::vector<unsigned>(100, 100));
    // One message for the whole search, not one for each failed check.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 102u);
    EXPECT_EQ(messages.shown[0].text, "Unable to connect to communications module Uplinker.exe");
}

// A process runs as the program folder's uplinker but never takes the name.
TEST_F(UploadLinkTest, AnUplinkerThatNeverAnswersLeavesQuelvarWithoutALink)
{
    std::string folder = ProgramFolder();
    // The running check goes by the program's path, so a copy of sleep under this name passes for
    // Uplinker while never touching the bus.
    ASSERT_TRUE(platform::CopyToNewFile("/bin/sleep", folder + "uplinker"));
    zvtest::ChildProcess sleeper(folder + "uplinker", {"120"});
    // Waits in real time for the process to show up, before the fake clock is put in place.
    ASSERT_TRUE(zvtest::WaitFor([&] { return platform::IsProgramRunning(folder + "uplinker"); }, 30s));

    zvtest::FakeClock clock;
    uint64_t start = clock.TickMs();
    std::unique_ptr<NVQCommClient> link;
    // True with a null link: the start-up continues although nothing was bound, after showing the
    // same message 102 as for a missing program.
    EXPECT_TRUE(uploadprogram::StartUploadProgram(folder, link));
    EXPECT_EQ(link, nullptr);
    // The wait for the name must use up its full limit and no more, measured on the fake clock.
    EXPECT_EQ(clock.TickMs() - start, uploadprogram::kNameWaitMs);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 102u);
    // Giving up on the link must leave the silent process alive.
    EXPECT_TRUE(sleeper.Running());
}

// The real program, copied into the test's program folder.
class RealUplinkerTest : public UploadLinkTest {
protected:
    void SetUp() override
    {
        UploadLinkTest::SetUp();
        folder = ProgramFolder();
        ASSERT_TRUE(platform::CopyToNewFile(UPLINKER_PROGRAM, folder + "uplinker"));
    }
    // Runs before the members are destroyed, so the bus can still name the owner. Pid 0 has to be
    // excluded, since kill with 0 signals the whole process group, and so does the test's own pid.
    void TearDown() override
    {
        // A program Quelvar started is no child of the test: end it by its id.
        if (uint32_t pid = NameOwnerPid(); pid && pid != uint32_t(::getpid()))
            ::kill(pid_t(pid), SIGKILL);
    }
    std::string folder;
};

TEST_F(RealUplinkerTest, ARunningUplinkerIsBoundAndNoneStarted)
{
    zvtest::ChildProcess uplinker(folder + "uplinker");
    // Waits for the name rather than for the process, so Uplinker is ready to be found before the
    // start-up looks for it.
    ASSERT_TRUE(zvtest::WaitFor([&] { return NameOwnerPid() != 0; }, 60s));
    std::unique_ptr<NVQCommClient> link;
    EXPECT_TRUE(uploadprogram::StartUploadProgram(folder, link));
    ASSERT_TRUE(link);
    // The owner is still the test's own child, so no second program took over the name.
    EXPECT_EQ(NameOwnerPid(), uint32_t(uplinker.Pid()));
    EXPECT_FALSE(link->IsSendingOrder());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RealUplinkerTest, AStoppedUplinkerIsStartedAndBound)
{
    // No fake clock in this test: a real process has to start, and the time printed below is real.
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<NVQCommClient> link;
    EXPECT_TRUE(uploadprogram::StartUploadProgram(folder, link));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(link);
    // Checks the path as well, so the program bound is the copy in this test's folder.
    EXPECT_TRUE(platform::IsProgramRunning(folder + "uplinker"));
    EXPECT_TRUE(messages.shown.empty());
    link->SetCheckForDrders(true);
    EXPECT_FALSE(link->IsSendingOrder());
    // The time goes into the test report for information only; no limit is checked.
    RecordProperty("StartUpToBoundMs", int(took.count()));
    std::printf("Start-up to a bound Uplinker: %lld ms\n", static_cast<long long>(took.count()));
}

} // namespace
