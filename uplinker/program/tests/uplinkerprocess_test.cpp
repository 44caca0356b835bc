// Uplinker as a process, end to end: on a bus of its own, against the local
// service peer, driven over the bus as Quelvar drives it.
#include "framework/settings/gqxprofile.h"
#include "platform/files/folders.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/privatebus.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"
#include "tools/servicepeer/servicepeer.h"
#include "tools/servicepeer/uplinkersettings.h"
#include "uplinker/nvqcomm.h"
#include "uplinker/orderfolders.h"
#include "uplinker/orderlogfile.h"
#include "uplinker/rollstatefile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <random>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(UplinkerProcessAlone, WithoutABusItEndsAtOnceWithAFailure)
{
    // Offscreen no one could answer a message box: the text goes to standard error.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string kept = saved ? saved : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    zvtest::ProgramResult result = zvtest::RunProgram(UPLINKER_PROGRAM, {});
    if (saved)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(result.exitCode, 1);
}

// A private bus, the service peer with two help pages, and Quelvar's settings
// pointing at it, sending by the daily time so that only a client's request sends.
class UplinkerProcess : public testing::Test {
protected:
    UplinkerProcess()
    {
        served = peer.StateFolder() + "/help/";
        zvtest::WriteFile(served + "index.htm", "<html>index</html>");
        zvtest::WriteFile(served + "prices.htm", "<html>prices</html>");
        zvtest::WriteFile(served + "manifest.txt",
                          "index.htm\t20240102\t03:04:05\t18\r\nprices.htm\t20240102\t03:04:05\t19\r\n");
        platform::MakeFolders(orders);
        zvtest::SendRollsToPeer(peer, orders);
    }
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ready());
        ASSERT_TRUE(peer.Ready());
        ASSERT_TRUE(session.isConnected());
    }

    bool Serving() { return session.interface()->isServiceRegistered(nvqcomm::kServiceName).value(); }

    // An order folder with an order.dat and pictures of random bytes.
    std::string DropOrder(const std::string& name, std::string& header, std::vector<std::string>& pictures)
    {
        std::string folder = orders + name + "/";
        ::mkdir(folder.c_str(), 0700);
        std::mt19937 random(7);
        for (std::string* bytes : [&] {
                 std::vector<std::string*> all{&header};
                 for (std::string& p : pictures)
                     all.push_back(&p);
                 return all;
             }())
            for (char& c : *bytes)
                c = static_cast<char>(random());
        zvtest::WriteFile(folder + "order.dat", header);
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            char pic[32];
            std::snprintf(pic, sizeof pic, "PIC%02zu.NVQ", n + 1);
            zvtest::WriteFile(folder + pic, pictures[n]);
        }
        return folder;
    }

    // Whether the peer holds the pictures of the roll byte for byte.
    void ExpectPicturesArrived(int roll, const std::vector<std::string>& pictures)
    {
        for (std::size_t n = 1; n <= pictures.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%d_%02zu.NVQ", roll, n);
            EXPECT_TRUE(peer.StoredPicture(roll, name) == pictures[n - 1]) << name;
        }
    }

    // Asks the running Uplinker to send every ready order, as Quelvar does once
    // none is being sent; true when it took the request.
    bool SendAll()
    {
        QDBusInterface comm(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, session);
        auto idle = [&] {
            QDBusReply<bool> sending = comm.call("IsSendingOrder");
            return sending.isValid() && !sending.value();
        };
        return zvtest::WaitFor(idle, 30s) && QDBusReply<bool>(comm.call("SendAllOrders")).value();
    }

    // Points the settings at the peer after it started again, and tells a
    // running Uplinker, as ./run does. The peer takes its old port again, but
    // while it was down another test's server may have taken that port.
    void FollowService()
    {
        GQXProfile settings("Software", "Zentova", "Quelvar", nullptr, nullptr);
        if (settings.GetString("Service Address", "").CStr() == peer.BaseAddress())
            return;
        settings.SetString("Service Address", peer.BaseAddress().c_str());
        if (Serving()) {
            QDBusInterface comm(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, session);
            comm.call("UploadOptionsChanged");
        }
    }

    // Waits until the order folder keeps only its log.
    bool Emptied(const std::string& folder, std::chrono::seconds limit = 40s)
    {
        return zvtest::WaitFor([&] { return zvtest::FilesIn(folder) == std::vector<std::string>{"order.log"}; }, limit);
    }

    // The peer holds the order once, as the roll its log names, byte for byte.
    void ExpectStoredOnce(const std::string& folder, const std::string& header,
                          const std::vector<std::string>& pictures, int expectedRoll = 0)
    {
        std::vector<std::string> texts;
        CNVQLogFile log(folder + "order.log");
        OrderLogEntry entry;
        std::string text;
        int roll = 0, sent = 0;
        for (bool ok = log.ReadFirst(entry, text); ok; ok = log.ReadNext(entry, text))
            if (text.rfind("Sent order ", 0) == 0) {
                ++sent;
                roll = static_cast<int>(entry.rollNumber);
            }
        log.Close();
        EXPECT_EQ(sent, 1) << "recorded as sent " << sent << " times";
        if (expectedRoll) {
            EXPECT_EQ(roll, expectedRoll);
        }
        int copies = 0;
        for (int stored : peer.StoredRolls())
            copies += peer.StoredHeader(stored) == header;
        EXPECT_EQ(copies, 1) << "the service holds the order " << copies << " times";
        EXPECT_TRUE(peer.StoredHeader(roll) == header);
        ExpectPicturesArrived(roll, pictures);
    }

    std::vector<std::string> ProgramLogTexts()
    {
        CNVQLogFile programLog(platform::DataFolder() + "Uplinker.log");
        std::vector<std::string> texts;
        OrderLogEntry entry;
        std::string text;
        for (bool ok = programLog.ReadFirst(entry, text); ok; ok = programLog.ReadNext(entry, text))
            texts.push_back(text);
        programLog.Close();
        return texts;
    }

    zvtest::PrivateBus bus;
    int argc = 1;
    const char* argv[2] = {"uplinker_process_test", nullptr};
    QCoreApplication qt{argc, const_cast<char**>(argv)};
    QDBusConnection session = QDBusConnection::sessionBus();
    zvtest::ServicePeer peer;
    std::string served;
    std::string orders = platform::DataFolder() + "Orders/";
};

TEST_F(UplinkerProcess, SendsADroppedOrderWhenQuelvarAsks)
{
    zvtest::ChildProcess uplinker(UPLINKER_PROGRAM);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));

    // A second start ends at once and leaves the first one serving.
    auto started = std::chrono::steady_clock::now();
    zvtest::ProgramResult second = zvtest::RunProgram(UPLINKER_PROGRAM, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_TRUE(uplinker.Running());

    QDBusInterface comm(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, session);
    ASSERT_TRUE(comm.isValid());
    EXPECT_EQ(comm.property("CheckForDrders").toBool(), true);
    QDBusReply<int> logged = comm.call("Log", 1, QString("Submitted order ORDER.20240110.0001"));
    EXPECT_EQ(logged.value(), 0);

    // Quelvar moves an order in with the polling held off, then asks for it to be sent.
    EXPECT_TRUE(comm.setProperty("CheckForDrders", false));
    std::string header(2000, '\0');
    std::vector<std::string> pictures{std::string(150000, '\0'), std::string(90001, '\0')};
    std::string folder = DropOrder("ORDER.20240110.0001", header, pictures);
    EXPECT_TRUE(comm.setProperty("CheckForDrders", true));
    QDBusReply<bool> posted = comm.call("SendAllOrders");
    EXPECT_TRUE(posted.value());

    auto sending = [&] {
        QDBusReply<bool> reply = comm.call("IsSendingOrder");
        return reply.isValid() && reply.value();
    };
    ASSERT_TRUE(zvtest::WaitFor([&] { return zvtest::FilesIn(folder) == std::vector<std::string>{"order.log"} && !sending(); },
                        120s))
        << "left in the order folder: " << zvtest::FilesIn(folder).size();

    CNVQLogFile log(folder + "order.log");
    OrderLogEntry entry;
    std::string text;
    ASSERT_TRUE(log.ReadFirst(entry, text));
    log.Close();
    EXPECT_EQ(text, "Sent order ORDER.20240110.0001");
    int roll = static_cast<int>(entry.rollNumber);
    EXPECT_TRUE(peer.StoredHeader(roll) == header);
    ExpectPicturesArrived(roll, pictures);
    std::string help = platform::DataFolder() + "HTM Files/";
    EXPECT_EQ(zvtest::FilesIn(help), (std::vector<std::string>{"Manifest.txt", "index.htm", "prices.htm"}));
    EXPECT_EQ(zvtest::ReadFile(help + "prices.htm"), "<html>prices</html>");

    // The program log holds Quelvar's entry and the session's.
    std::vector<std::string> texts = ProgramLogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Submitted order ORDER.20240110.0001"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "End upload of order ORDER.20240110.0001"), texts.end());
    EXPECT_TRUE(uplinker.Running());
}

TEST_F(UplinkerProcess, ATerminationSignalEndsItMidUploadWithTheOrderLeftToGoOn)
{
    // Each picture's confirmation takes a while, so the signal finds a session running.
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "EndOfImage.asp", "kind": "delay:700"}]})"));
    std::string header(2000, '\0');
    std::vector<std::string> pictures(6, std::string(120000, '\0'));
    std::string folder = DropOrder("ORDER.20240110.0002", header, pictures);
    RollState state;
    {
        zvtest::ChildProcess uplinker(UPLINKER_PROGRAM);
        ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));
        QDBusInterface comm(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, session);
        ASSERT_TRUE(QDBusReply<bool>(comm.call("SendAllOrders")).value());
        ASSERT_TRUE(zvtest::WaitFor([&] { return rollstatefile::Read(folder + "roll.dat", state) && state.numUploaded >= 1; },
                            120s));
        int status = uplinker.Terminate(30s);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_FALSE(Serving()); // the name is free for the next start
    ASSERT_TRUE(rollstatefile::Read(folder + "roll.dat", state));
    EXPECT_LT(state.numUploaded, 6);
    EXPECT_NE(::access((folder + orderfolders::AbortedMarkerName()).c_str(), F_OK), 0);
    std::vector<std::string> texts = ProgramLogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Upload of order ORDER.20240110.0002 stopped because Uplinker is ending; it goes on at the next "
                        "start."),
              texts.end());

    // The next start goes on with the same roll, and a signal while idle ends it at once.
    ASSERT_TRUE(peer.SetSwitches("{}"));
    zvtest::ChildProcess uplinker(UPLINKER_PROGRAM);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));
    QDBusInterface comm(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, session);
    ASSERT_TRUE(QDBusReply<bool>(comm.call("SendAllOrders")).value());
    ASSERT_TRUE(zvtest::WaitFor([&] { return zvtest::FilesIn(folder) == std::vector<std::string>{"order.log"}; }, 120s));
    ExpectPicturesArrived(state.rollId, pictures);
    EXPECT_NE(peer.RequestLog().find("ContinueRoll.asp?ID=" + std::to_string(state.rollId)), std::string::npos);
    int status = uplinker.Terminate(30s);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Serving());
}

// Crashes and restarts of Uplinker and of the service at the moments that
// matter: the order is stored once, whole, as the roll it started as.
TEST_F(UplinkerProcess, OrdersSurviveCrashesOfEitherSideStoredOnce)
{
    enum class Crash { Uplinker, Service, ServiceThenUplinker };
    struct Row {
        const char* what;
        const char* switches;     // how the service drags its feet
        const char* waitForRequest; // a request that shows the moment; empty: the first picture confirmed
        Crash crash;
    } rows[] = {
        {"Uplinker killed while EndOfRoll's answer is on its way",
         R"({"faults": [{"on": "EndOfRoll.asp", "kind": "delay:1500", "times": 1}]})", "EndOfRoll.asp",
         Crash::Uplinker},
        {"service killed mid-picture and started again",
         R"({"faults": [{"on": "EndOfImage.asp", "kind": "delay:700"}]})", "", Crash::Service},
        {"Uplinker killed while the service is down, both started again",
         R"({"faults": [{"on": "EndOfImage.asp", "kind": "delay:700"}]})", "", Crash::ServiceThenUplinker},
    };
    int serial = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string header(3000 + serial, '\0');
        std::vector<std::string> pictures(4, std::string(100000 + serial, '\0'));
        std::string folder = DropOrder("ORDER.20240110.00" + std::to_string(++serial), header, pictures);
        ASSERT_TRUE(peer.SetSwitches(row.switches));
        auto uplinker = std::make_unique<zvtest::ChildProcess>(UPLINKER_PROGRAM);
        ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));
        ASSERT_TRUE(SendAll());
        RollState state;
        if (*row.waitForRequest) {
            ASSERT_TRUE(zvtest::WaitFor([&] { return peer.RequestLog().find(row.waitForRequest) != std::string::npos; }, 120s));
        } else {
            ASSERT_TRUE(zvtest::WaitFor([&] { return rollstatefile::Read(folder + "roll.dat", state) && state.numUploaded >= 1; },
                                120s));
        }
        rollstatefile::Read(folder + "roll.dat", state);
        switch (row.crash) {
        case Crash::Uplinker:
            uplinker->Kill();
            break;
        case Crash::Service:
            peer.Stop(true);
            break;
        case Crash::ServiceThenUplinker:
            peer.Stop(true);
            // The session meets the missing service before Uplinker dies.
            std::this_thread::sleep_for(1s);
            uplinker->Kill();
            break;
        }
        ASSERT_TRUE(peer.SetSwitches("{}"));
        if (row.crash != Crash::Uplinker) {
            ASSERT_TRUE(peer.Start());
            FollowService();
        }
        if (row.crash != Crash::Service) {
            uplinker = std::make_unique<zvtest::ChildProcess>(UPLINKER_PROGRAM);
            ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));
        }
        ASSERT_TRUE(SendAll());
        ASSERT_TRUE(Emptied(folder)) << "left in the order folder: " << zvtest::FilesIn(folder).size();
        ExpectStoredOnce(folder, header, pictures, state.rollId);
        EXPECT_GE(uplinker->Terminate(30s), 0);
    }
}

TEST_F(UplinkerProcess, AServiceStartedAgainNumbersOnAndOverwritesNothing)
{
    zvtest::ChildProcess uplinker(UPLINKER_PROGRAM);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));
    std::vector<int> rolls;
    std::vector<std::string> headers;
    for (int round = 0; round < 3; ++round) {
        std::string header(1000 + round, static_cast<char>('a' + round));
        std::vector<std::string> pictures{std::string(5000, static_cast<char>('k' + round))};
        std::string folder = DropOrder("ORDER.20240111.000" + std::to_string(round + 1), header, pictures);
        ASSERT_TRUE(SendAll());
        ASSERT_TRUE(Emptied(folder)) << round;
        ExpectStoredOnce(folder, header, pictures);
        rolls = peer.StoredRolls();
        headers.push_back(header);
        // Stopped and started again between the orders, once by a crash.
        peer.Stop(round == 1);
        ASSERT_TRUE(peer.Start()) << round;
        FollowService();
    }
    ASSERT_EQ(rolls.size(), 3u);
    EXPECT_TRUE(rolls[0] < rolls[1] && rolls[1] < rolls[2]);
    for (std::size_t i = 0; i < rolls.size(); ++i)
        EXPECT_TRUE(peer.StoredHeader(rolls[i]) == headers[i]) << rolls[i];
}

TEST_F(UplinkerProcess, AChangedServiceAddressIsUsedOnceUploadOptionsChangedSaysSo)
{
    zvtest::ChildProcess uplinker(UPLINKER_PROGRAM);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Serving(); }, 60s));
    // The service moves (as after a restart on another port) and Quelvar's settings follow it.
    zvtest::ServicePeer moved;
    ASSERT_TRUE(moved.Ready());
    GQXProfile settings("Software", "Zentova", "Quelvar", nullptr, nullptr);
    settings.SetString("Service Address", moved.BaseAddress().c_str());
    settings.SetString("Service Authority", moved.AuthorityFile().c_str());
    QDBusInterface comm(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, session);
    ASSERT_TRUE(comm.call("UploadOptionsChanged").type() != QDBusMessage::ErrorMessage);

    std::string header(1500, '\0');
    std::vector<std::string> pictures{std::string(20000, '\0')};
    std::string folder = DropOrder("ORDER.20240112.0001", header, pictures);
    ASSERT_TRUE(SendAll());
    ASSERT_TRUE(Emptied(folder));
    EXPECT_TRUE(peer.StoredRolls().empty());
    ASSERT_EQ(moved.StoredRolls().size(), 1u);
    EXPECT_TRUE(moved.StoredHeader(moved.StoredRolls()[0]) == header);
}

} // namespace
