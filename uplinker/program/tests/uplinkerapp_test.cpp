// The application object, the automation object and the tray icon, driven
// through their handlers with a fake tray and a fake clock.
#include "uplinkerapptestbase.h"

#include "platform/system/registry.h"
#include "platform/testing/fakelink.h"
#include "platform/ui/singleinstance.h"
#include "resources/uplinkerstrings.h"
#include "uplinker/nvqcomm.h"
#include "uplinker/uploadengine.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uplinkerstrings;

extern char** environ;

namespace {

using zvtest::FakeTrayIcon;
using Click = platform::TrayIcon::Click;

class UplinkerApp : public zvtest::UplinkerAppTestBase {
protected:
    // The tray menu's item of a command, with its enabling brought up to date.
    QAction* MenuItem(unsigned command)
    {
        QMenu* menu = app->Tray().Menu();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->data().toUInt() == command)
                return action;
        return nullptr;
    }
    // The records of an order's "order.log".
    std::size_t Attempts(const std::string& folder) { return OrderLog(folder).size(); }
    static void RunPosted() { QCoreApplication::processEvents(); }
    // Upload sessions begun, from the program's log.
    std::size_t Sessions()
    {
        CNVQLogFile log(CUplinkerApp::GetLogPath());
        OrderLogEntry entry;
        std::string text;
        std::size_t begun = 0;
        for (bool ok = log.ReadFirst(entry, text); ok; ok = log.ReadNext(entry, text))
            begun += text == Text(kBeginSession);
        log.Close();
        return begun;
    }
    // Quelvar: a copy of sleep under the name the program has here, "quelvar"
    // (string 105 is "Quelvar"), in the program folder, made before the
    // automation object fixes its path.
    std::string PlaceQuelvar()
    {
        std::string quelvar = programFolder + "quelvar";
        EXPECT_TRUE(zvtest::WriteFile(quelvar, zvtest::ReadFile("/bin/sleep")));
        ::chmod(quelvar.c_str(), 0700);
        return quelvar;
    }
    // Runs the placed Quelvar until the returned process is killed.
    pid_t RunQuelvar(const std::string& quelvar)
    {
        pid_t pid = -1;
        const char* args[] = {quelvar.c_str(), "60", nullptr};
        EXPECT_EQ(::posix_spawn(&pid, quelvar.c_str(), nullptr, nullptr, const_cast<char**>(args), environ), 0);
        for (int i = 0; i < 200 && !Comm().IsMainProgramRunning(); ++i)
            ::usleep(10000);
        EXPECT_TRUE(Comm().IsMainProgramRunning());
        return pid;
    }
};

TEST_F(UplinkerApp, StartShowsTheIdleIconAndRecordsTheClass)
{
    Start();
    EXPECT_TRUE(Tray().visible);
    EXPECT_EQ(Icon(), 1254u);
    EXPECT_EQ(Tip(), Text(kWaitingForOrder));
    using namespace platform::registry;
    std::string key = nvqcomm::kClassKey;
    EXPECT_EQ(GetString(Hive::CurrentUser, key + "\\ProgID", "").value_or(""), "NVQComm.Application");
    EXPECT_NE(GetString(Hive::CurrentUser, key + "\\LocalServer32", "").value_or(""), "");
    // The program holds its single-instance lock: a second start would end.
    platform::SingleInstance second("Uplinker");
    EXPECT_FALSE(second.Claim());
}

TEST_F(UplinkerApp, NoNotificationAreaIsNoStartFailure)
{
    FakeTrayIcon::Install(false);
    Start();
    EXPECT_FALSE(app->Tray().IsAdded());
    EXPECT_FALSE(app->Tray().SetIconById(1253));
    MakeOrder("ORDER.20240110.0001");
    EXPECT_EQ(app->UpdateOrderCount(), 1);
}

TEST_F(UplinkerApp, OrderCountShowsInIconAndTooltip)
{
    Start();
    struct Step {
        int orders;
        unsigned icon;
        std::string tip;
    } steps[] = {
        {0, 1254, Text(kWaitingForOrder)},
        {1, 1253, Text(kOneOrderReady)},
        {3, 1253, "3 orders ready to trannsmit"},
        {0, 1254, Text(kWaitingForOrder)},
    };
    int made = 0;
    for (const Step& s : steps) {
        if (s.orders == 0) {
            for (int n = 1; n <= made; ++n)
                ::unlink((orders + "ORDER.20240110.000" + std::to_string(n) + "/order.dat").c_str());
            made = 0;
        }
        while (made < s.orders)
            MakeOrder("ORDER.20240110.000" + std::to_string(++made));
        Tray().tip.clear();
        EXPECT_EQ(app->UpdateOrderCount(), s.orders);
        EXPECT_EQ(Icon(), s.icon) << s.orders;
        EXPECT_EQ(Tip(), s.tip) << s.orders;
    }
    // The icon and tooltip change only when the count does.
    int changes = Tray().iconChanges;
    Tray().tip = "untouched";
    app->UpdateOrderCount();
    EXPECT_EQ(Tray().iconChanges, changes);
    EXPECT_EQ(Tip(), "untouched");
}

TEST_F(UplinkerApp, SessionAnimatesTheTrayAndAnswersBusy)
{
    zvtest::FakeLink link(false); // every connection attempt fails, 5 s apart
    Start();
    MakeOrder("ORDER.20240110.0001");
    std::vector<std::string> seen;
    clock.onSleep = [&](unsigned) {
        seen.push_back(Tip() + (Comm().IsSendingOrder() ? " busy" : " idle") +
                       (app->Tray().IsAnimating() ? " animating" : ""));
        // A second send while one runs steps aside.
        EXPECT_EQ(app->SendOrders(nullptr), 4);
        EXPECT_EQ(app->UpdateOrderCount(), -1);
        EXPECT_FALSE(app->IsUploadDue());
    };
    EXPECT_NE(app->SendOrders(nullptr), 0);
    std::string during = Text(kTransmitting) + " busy animating";
    EXPECT_EQ(seen, (std::vector<std::string>{during, during}));
    EXPECT_FALSE(Comm().IsSendingOrder());
    EXPECT_EQ(Icon(), 1254u);
    EXPECT_EQ(Tip(), Text(kWaitingForOrder));
}

TEST_F(UplinkerApp, TransmittingAnimationCyclesFromTheSecondIcon)
{
    Start();
    GQCSystemTray& tray = app->Tray();
    tray.SetIconList(1255, 1262);
    ASSERT_TRUE(tray.StartAnimation(100, -1));
    std::vector<unsigned> shown;
    for (int tick = 0; tick < 9; ++tick) {
        clock.Advance(100);
        tray.OnAnimationTick();
        shown.push_back(Icon());
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{1256, 1257, 1258, 1259, 1260, 1261, 1262, 1255, 1256}));
    // Without end: still running after a long time, until stopped; the icon from before comes back.
    clock.Advance(3600 * 1000);
    tray.OnAnimationTick();
    EXPECT_TRUE(tray.IsAnimating());
    tray.StopAnimation();
    EXPECT_EQ(Icon(), 1254u);
}

TEST_F(UplinkerApp, TimedAnimationStopsPastItsDurationAndRestartsKeepIcons)
{
    Start();
    GQCSystemTray& tray = app->Tray();
    tray.SetIconById(1253);
    tray.SetIconList(1255, 1262);
    tray.StartAnimation(1000, 5);
    clock.Advance(5999); // 5 whole seconds: not more than the duration
    tray.OnAnimationTick();
    EXPECT_TRUE(tray.IsAnimating());
    EXPECT_EQ(Icon(), 1256u);
    clock.Advance(1);
    tray.OnAnimationTick();
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(Icon(), 1253u);

    // A new animation first stops the running one, whose kept icon comes back.
    tray.StartAnimation(100, -1);
    tray.OnAnimationTick();
    EXPECT_EQ(Icon(), 1256u);
    tray.SetIconList(1263, 1263);
    tray.StartAnimation(100, -1);
    EXPECT_EQ(Icon(), 1253u);
    tray.OnAnimationTick();
    EXPECT_EQ(Icon(), 1263u);
    tray.StopAnimation();
    EXPECT_EQ(Icon(), 1253u);
}

TEST_F(UplinkerApp, TwoSelectionsBeforeTheCommandRuns)
{
    zvtest::FakeLink link(false);
    Start();
    std::string a = MakeOrder("ORDER.20240110.0001");
    std::string b = MakeOrder("ORDER.20240110.0002");
    std::string c = MakeOrder("ORDER.20240110.0003");
    EXPECT_TRUE(Comm().SendSelectedOrders(QString::fromStdString(a + "|")));
    EXPECT_TRUE(Comm().SendSelectedOrders(QString::fromStdString(b + "|")));
    EXPECT_FALSE(Comm().IsSendingOrder()); // nothing runs before the commands do
    RunPosted();
    // The first command sent the second list; the second found none and sent every order.
    EXPECT_EQ(Attempts(a), 1u);
    EXPECT_EQ(Attempts(b), 2u);
    EXPECT_EQ(Attempts(c), 1u);
    EXPECT_FALSE(Comm().HasWaitingList());
}

TEST_F(UplinkerApp, CheckForDrdersPausesBothTimers)
{
    Start();
    Comm().SetCheckForDrders(false);
    MakeOrder("ORDER.20240110.0001");
    Comm().OnCountTick();
    Comm().OnDueTick();
    EXPECT_EQ(Tip(), Text(kWaitingForOrder));
    EXPECT_FALSE(Comm().OrdersReady());
    EXPECT_FALSE(Comm().CheckForDrders());
    // Back on, it counts at once.
    Comm().SetCheckForDrders(true);
    EXPECT_TRUE(Comm().OrdersReady());
    EXPECT_EQ(Tip(), Text(kOneOrderReady));
}

// Quelvar pauses the polling, puts an order in place and resumes it: the due
// step runs as soon as the call has returned, not at the next due tick.
TEST_F(UplinkerApp, ResumingWithOrdersReadyRunsTheDueStepAtOnce)
{
    zvtest::FakeLink link(false);
    Start();
    Comm().ClearLog();
    Comm().SetCheckForDrders(false);
    std::string order = MakeOrder("ORDER.20240110.0001");
    Comm().SetCheckForDrders(true);
    Comm().SetCheckForDrders(true); // a second resume before the step ran adds none
    EXPECT_EQ(Sessions(), 0u);      // the calls returned before any session
    RunPosted();
    EXPECT_EQ(Sessions(), 1u);
    EXPECT_EQ(Attempts(order), 1u);

    // Paused again before the queued step runs: the pause holds.
    std::string next = MakeOrder("ORDER.20240110.0002");
    clock.SetNow(kNow + 2 * 3600); // past the failed session's retry
    Comm().SetCheckForDrders(true);
    Comm().SetCheckForDrders(false);
    RunPosted();
    EXPECT_EQ(Sessions(), 1u);
    EXPECT_EQ(Attempts(next), 0u);
}

TEST_F(UplinkerApp, ResumingSendsNothingWhenTheDueTestSaysNo)
{
    struct Case {
        const char* name;
        bool scheduled; // "Upload Delay" on: the next upload is at 02:00 tomorrow
        bool aborted;   // the only ready order carries the abort marker
    };
    Start();
    Comm().ClearLog();
    for (Case c : {Case{"schedule not due", true, false}, Case{"only aborted orders", false, true}}) {
        SCOPED_TRACE(c.name);
        settings.SetDWORD("Upload Delay", c.scheduled ? 1 : 0);
        Comm().UploadOptionsChanged();
        Comm().SetCheckForDrders(false);
        std::string order = MakeOrder(std::string("ORDER.20240110.000") + (c.scheduled ? "1" : "2"));
        if (c.aborted)
            CUploadEngine::CreateAbortedMarker(order.c_str());
        Comm().SetCheckForDrders(true);
        RunPosted();
        EXPECT_EQ(Sessions(), 0u);
        EXPECT_EQ(Attempts(order), 0u);
        EXPECT_TRUE(Comm().OrdersReady());
        std::filesystem::remove_all(order);
    }
}

TEST_F(UplinkerApp, ResumingDuringASessionStartsNoSecondOne)
{
    zvtest::FakeLink link(false);
    Start();
    Comm().ClearLog();
    MakeOrder("ORDER.20240110.0001");
    std::string next;
    bool busyInside = false;
    std::size_t sessionsInside = 0;
    clock.onSleep = [&](unsigned) {
        if (!next.empty())
            return;
        // Quelvar sends another order while this session runs.
        Comm().SetCheckForDrders(false);
        next = MakeOrder("ORDER.20240110.0002");
        Comm().SetCheckForDrders(true);
        RunPosted();
        busyInside = Comm().IsSendingOrder();
        sessionsInside = Sessions();
    };
    EXPECT_TRUE(Comm().SendAllOrders());
    RunPosted();
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(sessionsInside, 1u);
    RunPosted();
    EXPECT_EQ(Sessions(), 1u);
}

TEST_F(UplinkerApp, DueTickSendsAndIsSendingOrderAnswersDuringIt)
{
    zvtest::FakeLink link(false);
    Start();
    std::string order = MakeOrder("ORDER.20240110.0001");
    Comm().OnCountTick();
    bool busyDuringSession = false;
    clock.onSleep = [&](unsigned) { busyDuringSession = Comm().IsSendingOrder(); };
    Comm().OnDueTick(); // "Upload Delay" 0: due whenever orders are ready
    EXPECT_TRUE(busyDuringSession);
    EXPECT_EQ(Attempts(order), 1u);
    // The failure schedules the retry an hour later: nothing is due meanwhile.
    Comm().OnDueTick();
    EXPECT_EQ(Attempts(order), 1u);

    // A client's SendAllOrders runs later, as a posted command.
    busyDuringSession = false;
    EXPECT_TRUE(Comm().SendAllOrders());
    EXPECT_EQ(Attempts(order), 1u);
    RunPosted();
    EXPECT_TRUE(busyDuringSession);
    EXPECT_EQ(Attempts(order), 2u);
}

TEST_F(UplinkerApp, AbortedOrdersAloneAreNotDue)
{
    Start();
    std::string order = MakeOrder("ORDER.20240110.0001");
    CUploadEngine::CreateAbortedMarker(order.c_str());
    Comm().OnCountTick();
    EXPECT_FALSE(app->IsUploadDue());
    Comm().OnDueTick();
    EXPECT_EQ(Attempts(order), 0u);
}

TEST_F(UplinkerApp, FailedSessionOpensTheStatusWindowWithoutFlashing)
{
    zvtest::FakeLink link(false);
    Start();
    MakeOrder("ORDER.20240110.0001");
    app->SendOrders(nullptr);
    ASSERT_TRUE(app->IsStatusWindowOpen());
    app->OnIdle(0);
    EXPECT_FALSE(app->IsFlashing());
    EXPECT_EQ(app->StatusWindow()->FieldText(CUploadStatusDlg::kLastErrorField).toStdString(), Text(kDirectNotAvailable));
    // Another failure with the window open raises it and clears the flag, keeping the text.
    app->SendOrders(nullptr);
    EXPECT_FALSE(app->Engine()->LastSessionFailed());
    EXPECT_EQ(app->Engine()->LastErrorText().CStr(), Text(kDirectNotAvailable));
    // Closing it through its button tells the application.
    app->StatusWindow()->CloseButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app->IsStatusWindowOpen());
    EXPECT_EQ(app->StatusWindow(), nullptr);
}

TEST_F(UplinkerApp, SettingsFailureFlashesUntilTheStatusWindowOpens)
{
    settings.SetDWORD("Upload Dial Mode", 1); // dialling, but no user name or password
    Start();
    MakeOrder("ORDER.20240110.0001");
    app->UpdateOrderCount();
    app->OnIdle(0);
    ASSERT_TRUE(app->IsFlashing());
    std::vector<unsigned> shown;
    for (int tick = 0; tick < 3; ++tick) {
        clock.Advance(1000);
        app->Tray().OnAnimationTick();
        shown.push_back(Icon());
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{1254, 1263, 1254}));
    // The count does not change the icon while it flashes.
    MakeOrder("ORDER.20240110.0002");
    app->UpdateOrderCount();
    EXPECT_EQ(Icon(), 1254u);
    EXPECT_EQ(Tip(), "2 orders ready to trannsmit");

    app->OnCommand(GQCSystemTray::kCmdStatus);
    EXPECT_TRUE(app->IsStatusWindowOpen());
    EXPECT_FALSE(app->IsFlashing());
    EXPECT_FALSE(app->Tray().IsAnimating());
    EXPECT_FALSE(app->Engine()->LastSessionFailed());
    app->OnIdle(1);
    EXPECT_FALSE(app->IsFlashing());
    // The next count shows the orders again.
    app->UpdateOrderCount();
    EXPECT_EQ(Icon(), 1253u);
}

TEST_F(UplinkerApp, MenuEnablingAndExitWhileQuelvarRuns)
{
    std::string quelvar = PlaceQuelvar();
    Start();
    ASSERT_EQ(Comm().MainProgramPath(), quelvar);
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdRunQuelvar)->isEnabled());
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdExit)->isEnabled());
    EXPECT_FALSE(MenuItem(GQCSystemTray::kCmdSendNow)->isEnabled()); // no orders counted
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdStatus)->isEnabled());
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdAbout)->isEnabled());

    MakeOrder("ORDER.20240110.0001");
    Comm().OnCountTick();
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdSendNow)->isEnabled());
    app->ShowStatusWindow();
    EXPECT_FALSE(MenuItem(GQCSystemTray::kCmdStatus)->isEnabled());

    pid_t pid = RunQuelvar(quelvar);
    EXPECT_FALSE(MenuItem(GQCSystemTray::kCmdExit)->isEnabled());
    // Exit, and a close from elsewhere, are refused while Quelvar runs.
    app->OnCommand(GQCSystemTray::kCmdExit);
    EXPECT_FALSE(Comm().Close());
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdExit)->isEnabled());
    EXPECT_TRUE(Comm().Close());
}

TEST_F(UplinkerApp, ATerminationSignalEndsEvenWhileQuelvarRunsAndClosesItsWindows)
{
    std::string quelvar = PlaceQuelvar();
    Start();
    pid_t pid = RunQuelvar(quelvar);
    app->ShowStatusWindow();
    // The signal arrives while the modal log report runs its own loop.
    QTimer::singleShot(0, app.get(), [this] { app->EndForSignal(); });
    EXPECT_EQ(app->ShowLogReport(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app->IsStatusWindowOpen());
    bool stillRunning = false;
    QTimer::singleShot(5000, app.get(), [&] {
        stillRunning = true;
        Comm().End();
    });
    Comm().Run(); // ended already: back at once
    EXPECT_FALSE(stillRunning);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

TEST_F(UplinkerApp, WithoutQuelvarRunIsGrayedAndExitAlwaysWorks)
{
    Start();
    EXPECT_EQ(Comm().MainProgramPath(), "");
    EXPECT_FALSE(MenuItem(GQCSystemTray::kCmdRunQuelvar)->isEnabled());
    EXPECT_TRUE(MenuItem(GQCSystemTray::kCmdExit)->isEnabled());
    app->ShowStatusWindow();
    app->OnCommand(GQCSystemTray::kCmdExit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app->IsStatusWindowOpen());
    EXPECT_TRUE(Comm().Close());
}

TEST_F(UplinkerApp, LightEditionIsTheMainProgramWhenQuelvarIsMissing)
{
    ASSERT_TRUE(zvtest::WriteFile(programFolder + "Driftwell", "x"));
    Start();
    EXPECT_EQ(Comm().MainProgramPath(), programFolder + "Driftwell");
}

TEST_F(UplinkerApp, DoubleClickSendsTheDefaultCommandEvenWhenGrayed)
{
    // The default command is "Run Quelvar": here a program that leaves a mark.
    std::string mark = zvtest::TestHome() + "ran";
    std::string quelvar = programFolder + "Quelvar";
    ASSERT_TRUE(zvtest::WriteFile(quelvar, "#!/bin/sh\ntouch '" + mark + "'\n"));
    ::chmod(quelvar.c_str(), 0700);
    Start();
    MenuItem(GQCSystemTray::kCmdRunQuelvar)->setEnabled(false);
    Tray().Press(Click::DoubleClick);
    for (int i = 0; i < 300 && zvtest::ReadFile(mark).empty() && ::access(mark.c_str(), F_OK) != 0; ++i)
        ::usleep(10000);
    EXPECT_EQ(::access(mark.c_str(), F_OK), 0);
    // A plain click does nothing.
    ::unlink(mark.c_str());
    Tray().Press(Click::Other);
    ::usleep(100000);
    EXPECT_NE(::access(mark.c_str(), F_OK), 0);
}

TEST_F(UplinkerApp, LogAndClearLog)
{
    Start();
    EXPECT_EQ(Comm().Log(1, "from Quelvar"), 0);
    CNVQLogFile log(CUplinkerApp::GetLogPath());
    OrderLogEntry entry;
    std::string text;
    ASSERT_TRUE(log.ReadFirst(entry, text));
    EXPECT_EQ(text, "from Quelvar");
    EXPECT_EQ(entry.level, 1u);
    EXPECT_EQ(entry.rollNumber, 0u);
    log.Close();
    EXPECT_EQ(Comm().ClearLog(), 0);
    EXPECT_NE(::access(CUplinkerApp::GetLogPath().c_str(), F_OK), 0);
    EXPECT_EQ(Comm().ClearLog(), 0); // nothing to delete: the same answer
    // Without the program around it the object logs nothing.
    CNVQCommDlg bare(nullptr, programFolder);
    EXPECT_EQ(bare.Log(0, "lost"), -1);
    EXPECT_TRUE(bare.IsSendingOrder());
}

TEST_F(UplinkerApp, UploadOptionsChangedRereadsTheSettings)
{
    Start();
    EXPECT_FALSE(app->Engine()->UploadDelay());
    settings.SetDWORD("Upload Delay", 1);
    Comm().UploadOptionsChanged();
    EXPECT_TRUE(app->Engine()->UploadDelay());
}

} // namespace
