/*
 * Gets the uplinker process up first, then waits for its session bus name, and only then binds the
 * client. Each wait polls through the platform clock and blocks the caller.
 */
#include "uploadprogram.h"

#include "nvqcommclient.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/clock.h"
#include "platform/system/processes.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"
#include "uplinker/nvqcomm.h"

#include <QDBusConnectionInterface>

namespace uploadprogram {

namespace {

bool WaitForProcess(const std::string& path)
{
    for (int check = 1;; ++check) {
        if (platform::IsProgramRunning(path))
            return true;
        // Tested before the pause, so 101 checks span 100 pauses, about 10 seconds, with no sleep
        // after the last one.
        if (check == kProcessChecks)
            return false;
        platform::CurrentClock().SleepMs(kProcessCheckPauseMs);
    }
}

// Whether someone owns the object's name before the wait is over.
bool WaitForName(const QDBusConnection& bus)
{
    // Without a connection interface() returns null, which the loop below would dereference.
    if (!bus.isConnected())
        return false;
    platform::Clock& clock = platform::CurrentClock();
    uint64_t deadline = clock.TickMs() + kNameWaitMs;
    while (!bus.interface()->isServiceRegistered(nvqcomm::kServiceName).value()) {
        // Time is tested only after a failed lookup, so a name taken during the last pause still
        // counts.
        if (clock.TickMs() >= deadline)
            return false;
        clock.SleepMs(kNameCheckPauseMs);
    }
    return true;
}

} // namespace

bool StartUploadProgram(const std::string& programFolder, std::unique_ptr<NVQCommClient>& link)
{
    // Cleared up front, so a caller finds link empty after every outcome except a successful bind.
    link.reset();
    const char* name = platform::LoadResourceString(quelvarstrings::kUplinkerProgramName);
    std::string path = programFolder + (name ? name : "");
    if (!platform::IsProgramRunning(path)) {
        // A failed start shows as a process never seen.
        platform::StartProgram(path);
        if (!WaitForProcess(path)) {
            platform::ShowMessage(quelvarstrings::kCannotConnectUplinker);
            return false;
        }
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (WaitForName(bus))
        link = NVQCommClient::Bind(bus);
    // Reached with a null link when the wait failed or Bind gave nothing.
    if (!link)
        platform::ShowMessage(quelvarstrings::kCannotConnectUplinker);
    return true;
}

} // namespace uploadprogram
