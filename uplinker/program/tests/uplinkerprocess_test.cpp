// Uplinker as a process, end to end: on a bus of its own, against the local
// service peer, driven over the bus as Quelvar drives it.
#include "folders.h"
#include "gqxprofile.h"
#include "nvqcomm.h"
#include "orderlogfile.h"
#include "runprogram.h"
#include "servicepeer.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A session bus for this test alone, so no other test's program answers.
class PrivateBus {
public:
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512];
        if (out && std::fgets(line, sizeof line, out))
            address_ = std::string(line).substr(0, std::strcspn(line, "\n"));
        if (out && std::fgets(line, sizeof line, out))
            pid_ = std::atoi(line);
        if (out)
            ::pclose(out);
        if (!address_.empty())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGTERM);
    }
    bool Ready() const { return !address_.empty() && pid_ > 0; }

private:
    std::string address_;
    int pid_ = 0;
};

class Process {
public:
    explicit Process(const std::string& path)
    {
        const char* argv[] = {path.c_str(), nullptr};
        if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
    }
    ~Process() { Stop(); }
    bool Running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void Stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(UplinkerProcess, SendsADroppedOrderWhenQuelvarAsks)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.Ready());
    int argc = 1;
    const char* argv[] = {"uplinker_process_test", nullptr};
    QCoreApplication qt(argc, const_cast<char**>(argv));
    zvtest::ServicePeer peer;
    ASSERT_TRUE(peer.Ready());

    // The service has two help pages; Quelvar's settings point at it.
    std::string served = peer.StateFolder() + "/help/";
    zvtest::WriteFile(served + "index.htm", "<html>index</html>");
    zvtest::WriteFile(served + "prices.htm", "<html>prices</html>");
    zvtest::WriteFile(served + "manifest.txt",
                      "index.htm\t20240102\t03:04:05\t18\r\nprices.htm\t20240102\t03:04:05\t19\r\n");
    std::string orders = platform::DataFolder() + "Orders/";
    platform::MakeFolders(orders);
    {
        GQXProfile settings("Software", "Zentova", "Quelvar", nullptr, nullptr);
        settings.SetString("Service Address", peer.BaseAddress().c_str());
        settings.SetString("Service Authority", peer.AuthorityFile().c_str());
        settings.SetString("Order Folder", orders.c_str());
        settings.SetDWORD("Upload Delay", 1); // by the daily time: only the client's request sends
        settings.SetString("Upload Time", "03:00");
        settings.SetDWORD("Upload Dial Mode", 0);
    }

    Process uplinker(UPLINKER_PROGRAM);
    QDBusConnection session = QDBusConnection::sessionBus();
    ASSERT_TRUE(session.isConnected());
    ASSERT_TRUE(WaitFor([&] { return session.interface()->isServiceRegistered(nvqcomm::kServiceName).value(); },
                        60s));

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
    std::string folder = orders + "ORDER.20240110.0001/";
    ::mkdir(folder.c_str(), 0700);
    std::mt19937 random(7);
    std::string header(2000, '\0'), pictures[2] = {std::string(150000, '\0'), std::string(90001, '\0')};
    for (std::string* bytes : {&header, &pictures[0], &pictures[1]})
        for (char& c : *bytes)
            c = static_cast<char>(random());
    zvtest::WriteFile(folder + "order.dat", header);
    zvtest::WriteFile(folder + "PIC01.NVQ", pictures[0]);
    zvtest::WriteFile(folder + "PIC02.NVQ", pictures[1]);
    EXPECT_TRUE(comm.setProperty("CheckForDrders", true));
    QDBusReply<bool> posted = comm.call("SendAllOrders");
    EXPECT_TRUE(posted.value());

    auto sending = [&] {
        QDBusReply<bool> reply = comm.call("IsSendingOrder");
        return reply.isValid() && reply.value();
    };
    ASSERT_TRUE(WaitFor([&] { return zvtest::FilesIn(folder) == std::vector<std::string>{"order.log"} && !sending(); },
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
    for (int n = 1; n <= 2; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%d_%02d.NVQ", roll, n);
        EXPECT_TRUE(peer.StoredPicture(roll, name) == pictures[n - 1]) << name;
    }
    std::string help = platform::DataFolder() + "HTM Files/";
    EXPECT_EQ(zvtest::FilesIn(help), (std::vector<std::string>{"Manifest.txt", "index.htm", "prices.htm"}));
    EXPECT_EQ(zvtest::ReadFile(help + "prices.htm"), "<html>prices</html>");

    // The program log holds Quelvar's entry and the session's.
    CNVQLogFile programLog(platform::DataFolder() + "Uplinker.log");
    std::vector<std::string> texts;
    for (bool ok = programLog.ReadFirst(entry, text); ok; ok = programLog.ReadNext(entry, text))
        texts.push_back(text);
    programLog.Close();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Submitted order ORDER.20240110.0001"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "End upload of order ORDER.20240110.0001"), texts.end());
    EXPECT_TRUE(uplinker.Running());
}

} // namespace
