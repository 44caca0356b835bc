/*
 * Ties the tray icon, the upload engine, the log and the automation object into one running
 * program. InitInstance calls Start, which builds them in order, and then stays in the automation
 * object's loop; ExitInstance takes them down again. Commands can arrive while a session is
 * running, so busy_, ending_, flashing_ and statusOpen_ decide what each method may do at that
 * moment. Sending and counting use engine_ without a test, so they need a Start that got as far as
 * creating it.
 */
#include "uplinkerapp.h"

#include "logreportdlg.h"
#include "nvqcommdlg.h"
#include "uplinkericons.h"
#include "uploadstatusdlg.h"

#include "framework/app/gqxapplicationaboutdlg.h"
#include "framework/progress/gqcprogressdlg.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/registry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/terminationsignal.h"
#include "resources/uplinkerstrings.h"
#include "uplinker/nvqcomm.h"
#include "uplinker/orderlogfile.h"
#include "uplinker/uploadengine.h"

#include <QApplication>
#include <QDBusConnection>

#include <unistd.h>

using namespace uplinkerstrings;

namespace {

enum : unsigned {
    kIconOrdersWaiting = 1253,
    kIconIdle = 1254,
    kIconFirstFrame = 1255,
    kIconLastFrame = 1262,
    kIconAlert = 1263,
    kIconProgram = 2,
};

const char* const kStartTooltip = "NVQComm";
// The arguments with which a client's request starts a server.
const char* const kServerSwitches[] = {"-Embedding", "/Embedding", "-Automation", "/Automation"};

} // namespace

CUplinkerApp::CUplinkerApp(int& argc, char** argv)
    : platform::Application(argc, argv), programFolder_(platform::ProgramFolder())
{
    GQXBasicUIContext::SetDialogFactory([] { return new GQCProgressDlg; });
    // The program lives in the tray; without this, closing its last visible window could end it.
    setQuitOnLastWindowClosed(false);
    setWindowIcon(UplinkerIcon(kIconProgram));
    tray_.SetCommandHandler([this](unsigned id) { OnCommand(id); });
}

// The status window's destructor calls back into StatusWindowClosed, so the window is deleted
// here, while the members that call writes to still exist.
CUplinkerApp::~CUplinkerApp()
{
    if (statusDlg_)
        delete statusDlg_.data();
    commDlg_.reset();
    GQXBasicUIContext::SetDialogFactory(nullptr);
}

// Null when the running application is of another type.
CUplinkerApp* CUplinkerApp::Get() { return dynamic_cast<CUplinkerApp*>(platform::Application::Instance()); }

bool CUplinkerApp::InitInstance()
{
    // The handler is in place before Start, so a signal during start-up sets ending_ and the loop
    // is then not entered.
    platform::TerminationSignal termination([this] { EndForSignal(); });
    if (Start() && !ending_)
        commDlg_->Run();
    return false;
}

bool CUplinkerApp::Start()
{
    // A second start ends at once, without a window, a message or an icon.
    if (!instance_.Claim())
        return false;
    // Only the automation object needs the bus (the benchmark's log report does not).
    if (registerOnBus_ && !QDBusConnection::sessionBus().isConnected()) {
        platform::ShowMessage(kBusFailed);
        startFailed_ = true;
        return false;
    }
    bool startedByClient = false;
    for (const QString& arg : arguments())
        for (const char* server : kServerSwitches)
            startedByClient = startedByClient || arg.compare(QLatin1String(server), Qt::CaseInsensitive) == 0;
    if (!startedByClient)
        RecordClass();

    // The log comes before the engine, which gets this object as its host: a Log call made before
    // log_ exists would only return -1.
    log_ = std::make_unique<CNVQLogFile>(GetLogPath());
    engine_ = std::make_unique<CUploadEngine>(this);
    if (!engine_->Init()) {
        startFailed_ = true;
        return false;
    }

    // Without a notification area (some desktops, a virtual display) Uplinker
    // runs on without its icon: the orders must still go out.
    tray_.Create(kStartTooltip, kIconIdle, GQCSystemTray::kTrayMenu);
    tray_.SetMenuDefaultItem(GQCSystemTray::kCmdRunQuelvar, false);
    tray_.SetTooltipById(kWaitingForOrder);

    commDlg_ = std::make_unique<CNVQCommDlg>(this, programFolder_);
    tray_.SetMenuHandler([this](QMenu* menu) { commDlg_->OnInitMenuPopup(menu); });
    if (!registerOnBus_)
        return true;
    // Owning the bus name is the running-object registration: without it no
    // client could reach this instance.
    startFailed_ = !commDlg_->RegisterRunningObject();
    return !startFailed_;
}

// Writes the links in both directions: the class key leads to the program id and the executable,
// and the program id's key leads back to the class id.
void CUplinkerApp::RecordClass()
{
    using namespace platform::registry;
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. On
    // failure or an empty result the path is put together from the program folder.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : programFolder_ + "uplinker";
    std::string classKey = nvqcomm::kClassKey;
    SetString(Hive::CurrentUser, classKey, "", nvqcomm::kProgId);
    SetString(Hive::CurrentUser, classKey + "\\LocalServer32", "", exe);
    SetString(Hive::CurrentUser, classKey + "\\ProgID", "", nvqcomm::kProgId);
    SetString(Hive::CurrentUser, std::string(nvqcomm::kProgIdKey) + "\\CLSID", "", nvqcomm::kClassId);
}

int CUplinkerApp::ExitInstance()
{
    // The bus name goes first: a client asks a program that is still there.
    commDlg_.reset();
    engine_.reset();
    log_.reset();
    tray_.RemoveIcon();
    int code = platform::Application::ExitInstance();
    // A failed start overrides whatever code the base class returns.
    return startFailed_ ? 1 : code;
}

bool CUplinkerApp::OnIdle(long)
{
    // flashing_ keeps later idle calls from starting the animation again; it stays set until
    // ShowStatusWindow clears it.
    if (!statusOpen_ && !flashing_ && engine_ && engine_->LastSessionFailed()) {
        const unsigned alert[] = {kIconAlert, kIconIdle};
        tray_.SetIconList(alert, 2);
        tray_.StartAnimation(kAlertAnimationMs, -1);
        flashing_ = true;
    }
    return false;
}

int CUplinkerApp::SendOrders(const GQString* list)
{
    if (busy_)
        return 4;
    // Set before the session starts, because events handled during it can call back into this
    // object; a nested SendOrders then gets 4 and UpdateOrderCount -1.
    busy_ = true;
    tray_.SetIconList(kIconFirstFrame, kIconLastFrame);
    tray_.SetTooltipById(kTransmitting);
    tray_.StartAnimation(kSendAnimationMs, -1);

    int result = engine_->RunSession(list);

    tray_.StopAnimation();
    tray_.SetTooltipById(kWaitingForOrder);
    tray_.SetIconById(kIconIdle);
    // busy_ has to be cleared first, since EndForSignal returns early while it is set and the
    // program would not end.
    if (ending_) {
        busy_ = false;
        EndForSignal();
        return result;
    }
    // ShowStatusWindow sets statusOpen_, so a window opened here can also pass the next test and
    // be raised in the same call.
    if (engine_->LastSessionFailed() && !statusOpen_)
        ShowStatusWindow();
    if (engine_->LastSessionFailed() && statusOpen_ && statusDlg_) {
        statusDlg_->raise();
        statusDlg_->activateWindow();
        engine_->ClearLastError(false);
    }
    // Forces the next count to redraw the tray. With 3 orders waiting before and 3 after the
    // session, an unchanged count would leave the idle icon and tooltip set above.
    lastOrderCount_ = -1;
    busy_ = false;
    return result;
}

int CUplinkerApp::UpdateOrderCount()
{
    if (busy_)
        return -1;
    int count = engine_->CountOrders();
    if (count >= 1) {
        GQString text;
        if (count == 1)
            text.LoadString(kOneOrderReady);
        else
            text.Format(kOrdersReady, count);
        if (count != lastOrderCount_) {
            // A flashing alert keeps its icon; only the tooltip takes the new count.
            if (!flashing_)
                tray_.SetIconById(kIconOrdersWaiting);
            tray_.SetTooltip(text.CStr());
        }
    } else if (count != lastOrderCount_) {
        tray_.SetIconById(kIconIdle);
        tray_.SetTooltipById(kWaitingForOrder);
    }
    lastOrderCount_ = count;
    return count;
}

bool CUplinkerApp::IsUploadDue()
{
    if (busy_)
        return false;
    if (!engine_->IsUploadTime())
        return false;
    // Nothing to do when every ready order of the last count was aborted (or there are none).
    return engine_->ReadyCount() != engine_->AbortedCount();
}

void CUplinkerApp::ReloadSettings() { engine_->LoadSettings(); }

void CUplinkerApp::ClearRetry() { engine_->ClearRetry(); }

void CUplinkerApp::SetManualSend(bool manual) { engine_->SetManualSend(manual); }

void CUplinkerApp::ShowStatusWindow()
{
    if (statusOpen_)
        return;
    // The window has no parent and deletes itself after closing; statusDlg_ is a QPointer, so it
    // turns null by itself and owns nothing.
    auto* dlg = new CUploadStatusDlg(engine_.get(), this);
    statusDlg_ = dlg;
    // Opening the window acknowledges the alert: the flashing ends, the error is cleared, and the
    // count of -1 lets the next UpdateOrderCount set the icon anew.
    if (flashing_) {
        tray_.StopAnimation();
        flashing_ = false;
        engine_->ClearLastError(false);
        lastOrderCount_ = -1;
    }
    statusOpen_ = true;
    dlg->show();
}

// Called from the window's destructor, not when it is hidden. Until its deferred deletion has run,
// statusOpen_ stays true and ShowStatusWindow does nothing.
void CUplinkerApp::StatusWindowClosed()
{
    statusDlg_ = nullptr;
    statusOpen_ = false;
}

void CUplinkerApp::RefreshStatusWindow()
{
    if (statusOpen_ && statusDlg_)
        statusDlg_->Update();
}

int CUplinkerApp::Log(int level, const char* text, int rollNumber)
{
    // A null text is logged as an empty one, and -1 tells that no log is open yet or any more.
    return log_ ? log_->Append(level, text ? text : "", rollNumber) : -1;
}

int CUplinkerApp::LogString(int level, unsigned id, int rollNumber)
{
    return log_ ? log_->AppendString(level, id, rollNumber) : -1;
}

bool CUplinkerApp::ReadFirstLogEntry(OrderLogEntry& entry, std::string& text)
{
    return log_ && log_->ReadFirst(entry, text);
}

bool CUplinkerApp::ReadNextLogEntry(OrderLogEntry& entry, std::string& text)
{
    return log_ && log_->ReadNext(entry, text);
}

bool CUplinkerApp::CloseLog() { return log_ && log_->Close(); }

int CUplinkerApp::ShowLogReport()
{
    // exec runs a nested event loop, so this returns only once the report is closed, while timers
    // and tray commands go on.
    CLogReportDlg dlg(this);
    dlg.exec();
    return 0;
}

int CUplinkerApp::DeleteLog()
{
    ::unlink(GetLogPath().c_str());
    // The result of unlink is not looked at, so a file that was not there gives 0 too.
    return 0;
}

void CUplinkerApp::ShowAbout()
{
    GQXApplicationAboutDlg dlg(nullptr);
    dlg.exec();
}

void CUplinkerApp::CloseStatusWindow()
{
    if (statusDlg_)
        statusDlg_->close();
}

void CUplinkerApp::Exit()
{
    CloseStatusWindow();
    if (commDlg_)
        commDlg_->Close();
}

void CUplinkerApp::EndForSignal()
{
    // Set before anything else, because the progress context reads it through IsEnding and then
    // answers cancelled, which is how a running session learns of the end.
    ending_ = true;
    // Modal windows (the log report, the About box) run loops of their own
    // inside the program's, which could not end while they run.
    for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
    // A running session sees the end at its next safe point, and SendOrders
    // comes back here once it has stopped.
    if (busy_)
        return;
    // Reached at once when no session runs, otherwise on the second call, made by SendOrders after
    // the session.
    CloseStatusWindow();
    if (commDlg_)
        commDlg_->End();
}

void CUplinkerApp::OnCommand(unsigned id)
{
    // Exit is handled here because it also closes the status window. Other commands go to the
    // automation object and are dropped while there is none.
    if (id == GQCSystemTray::kCmdExit)
        Exit();
    else if (commDlg_)
        commDlg_->OnCommand(id);
}

std::string CUplinkerApp::GetLogPath()
{
    const char* name = platform::LoadResourceString(kLogName);
    // The fixed name stands in when the string resource cannot be loaded.
    return platform::DataFolder() + (name ? name : "Uplinker.log");
}
