/*
 * Turns bus calls, tray menu commands and timer ticks into calls on the application object, and
 * holds the event loop that Run stays in. Count ticks leave their result in ordersReady_, which
 * menu enabling reads. Requests to send from the bus are not carried out inside the call: they may
 * leave a list in waitingList_, then queue the tray's send command, which reaches SendNow through
 * OnCommand. The due tick reaches SendNow directly.
 */
#include "nvqcommdlg.h"

#include "gqcsystemtray.h"
#include "uplinkerapp.h"

#include "platform/files/filenames.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/processes.h"
#include "resources/uplinkerstrings.h"
#include "uplinker/nvqcomm.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMenu>

#include <optional>
#include <sys/stat.h>

using namespace uplinkerstrings;

namespace {

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder's file of string id's name, whatever the case of its letters
// ("quelvar" is "Quelvar"); empty when there is none.
std::string Named(const std::string& folder, unsigned id)
{
    // A missing string counts as no file. The folder and the name found are joined without a
    // separator, so the folder must end in a slash.
    const char* name = platform::LoadResourceString(id);
    std::optional<std::string> found = name ? platform::FindNameInFolder(folder, name) : std::nullopt;
    return found ? folder + *found : std::string();
}

} // namespace

// The main program's path is chosen once, here; a program put in the folder later is not noticed
// by this object.
CNVQCommDlg::CNVQCommDlg(CUplinkerApp* app, const std::string& programFolder) : app_(app)
{
    // Quelvar, else its light edition, else none.
    for (unsigned id : {kMainProgramName, kLightEditionName}) {
        std::string path = Named(programFolder, id);
        // A folder bearing the first name does not end the search; the light edition is still
        // tried.
        if (!path.empty() && IsFile(path)) {
            mainProgramPath_ = path;
            break;
        }
    }
    countTimer_.setInterval(kCountPeriodMs);
    dueTimer_.setInterval(kDuePeriodMs);
    connect(&countTimer_, &QTimer::timeout, this, [this] { OnCountTick(); });
    connect(&dueTimer_, &QTimer::timeout, this, [this] { OnDueTick(); });
    idleTimer_.setInterval(kIdlePeriodMs);
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        if (app_)
            app_->RunIdlePass();
    });
}

CNVQCommDlg::~CNVQCommDlg()
{
    // Only the object that took the name gives it up, so destroying an unregistered one leaves a
    // name held elsewhere in the process alone.
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(nvqcomm::kObjectPath);
        bus.unregisterService(nvqcomm::kServiceName);
    }
}

bool CNVQCommDlg::RegisterRunningObject()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Without queueing, a taken name is an immediate failure; without replacement, no later
    // process can take the name over.
    auto reply = bus.interface()->registerService(nvqcomm::kServiceName, QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    registered_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    // If the object cannot be exported the name is released again, so clients never find a name
    // with nothing behind it.
    if (registered_ && !bus.registerObject(nvqcomm::kObjectPath, this,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        bus.unregisterService(nvqcomm::kServiceName);
        registered_ = false;
    }
    if (registered_)
        StartTimers();
    return registered_;
}

void CNVQCommDlg::StartTimers()
{
    countTimer_.start();
    dueTimer_.start();
}

void CNVQCommDlg::Run()
{
    // Quitting a loop that has not started has no effect, so an End before Run is remembered in
    // ended_. It is not reset: an ended object cannot run again.
    if (ended_)
        return;
    idleTimer_.start();
    loop_.exec();
    idleTimer_.stop();
}

bool CNVQCommDlg::Close()
{
    if (IsMainProgramRunning())
        return false;
    End();
    return true;
}

void CNVQCommDlg::End()
{
    ended_ = true;
    loop_.quit();
}

bool CNVQCommDlg::IsMainProgramRunning()
{
    mainProgramRunning_ = platform::IsProgramRunning(mainProgramPath_);
    return mainProgramRunning_;
}

void CNVQCommDlg::OnCommand(unsigned id)
{
    if (!app_)
        return;
    switch (id) {
    case GQCSystemTray::kCmdAbout:
        app_->ShowAbout();
        break;
    case GQCSystemTray::kCmdRunQuelvar:
        // A failed start is not reported.
        if (!mainProgramPath_.empty())
            platform::StartProgram(mainProgramPath_);
        break;
    // The manual mark covers just this call. Sends asked for over the bus come through here and
    // carry it too; those of the due tick do not.
    case GQCSystemTray::kCmdSendNow:
        app_->SetManualSend(true);
        SendNow();
        app_->SetManualSend(false);
        break;
    case GQCSystemTray::kCmdStatus:
        app_->ShowStatusWindow();
        break;
    default:
        break;
    }
}

void CNVQCommDlg::OnInitMenuPopup(QMenu* menu)
{
    bool busy = app_ && app_->IsBusy();
    bool statusOpen = app_ && app_->IsStatusWindowOpen();
    for (QAction* action : menu->actions()) {
        switch (action->data().toUInt()) {
        case GQCSystemTray::kCmdExit:
            action->setEnabled(!IsMainProgramRunning() && !busy);
            break;
        case GQCSystemTray::kCmdSendNow:
            // This is the last count, not a new one: up to 5 seconds old while polling, older
            // while it is paused.
            action->setEnabled(ordersReady_ && !busy);
            break;
        case GQCSystemTray::kCmdStatus:
            action->setEnabled(!statusOpen);
            break;
        case GQCSystemTray::kCmdRunQuelvar:
            action->setEnabled(!mainProgramPath_.empty());
            break;
        default:
            break;
        }
    }
}

void CNVQCommDlg::OnCountTick()
{
    if (!checkForOrders_ || !app_)
        return;
    // During a session the count is -1, so ordersReady_ turns false just as it does for 0.
    ordersReady_ = app_->UpdateOrderCount() > 0;
}

void CNVQCommDlg::OnDueTick()
{
    if (!checkForOrders_ || !app_)
        return;
    // The schedule test comes first and uses the counts of the last count tick.
    if (!app_->IsUploadDue())
        return;
    // Orders may have gone since the last count tick, so they are counted again; with 0 left
    // nothing is sent.
    ordersReady_ = app_->UpdateOrderCount() > 0;
    if (ordersReady_)
        SendNow();
}

void CNVQCommDlg::SendNow()
{
    if (!app_)
        return;
    app_->ClearRetry();
    // The list is taken out before the session, which can let other events run: a new list may
    // then be stored while this one stays alive until SendOrders returns. A null list sends every
    // order.
    std::unique_ptr<GQString> list = std::move(waitingList_);
    app_->SendOrders(list.get());
}

void CNVQCommDlg::PostSendCommand()
{
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(GQCSystemTray::kCmdSendNow); }, Qt::QueuedConnection);
}

void CNVQCommDlg::SetCheckForDrders(bool check)
{
    checkForOrders_ = check;
    if (!check || !app_)
        return;
    ordersReady_ = app_->UpdateOrderCount() > 0;
    // Quelvar resumes the polling right after it put an order in place: the
    // due step runs now rather than at the next due tick, so an order the user
    // just sent goes at once. Posted, so the call returns at once; one step
    // however many calls come before it runs.
    if (ordersReady_ && !dueStepPosted_) {
        dueStepPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                dueStepPosted_ = false;
                // A pause made after the step was queued still holds, because OnDueTick tests
                // checkForOrders_ again: true then false sends nothing.
                OnDueTick();
            },
            Qt::QueuedConnection);
    }
}

void CNVQCommDlg::UploadOptionsChanged()
{
    if (app_)
        app_->ReloadSettings();
}

int CNVQCommDlg::ShowLog()
{
    if (!app_)
        return 0;
    if (!calledFromDBus())
        return app_->ShowLogReport();
    // The client hears back once the window is closed; meanwhile the bus and
    // the timers go on being served.
    setDelayedReply(true);
    // The call's message and connection are available only while the call is being handled, so the
    // queued step carries copies for its reply.
    QDBusMessage call = message();
    QDBusConnection bus = connection();
    QMetaObject::invokeMethod(
        this,
        [this, call, bus] {
            int result = app_->ShowLogReport();
            bus.send(call.createReply(result));
        },
        Qt::QueuedConnection);
    // Not sent to the client, since the reply was marked as delayed.
    return 0;
}

int CNVQCommDlg::ClearLog()
{
    if (app_)
        app_->DeleteLog();
    return 0;
}

int CNVQCommDlg::Log(int level, const QString& text)
{
    return app_ ? app_->Log(level, text.toUtf8().constData(), 0) : -1;
}

// True means that the command was queued, not that any order was sent.
bool CNVQCommDlg::SendAllOrders()
{
    PostSendCommand();
    return true;
}

bool CNVQCommDlg::SendSelectedOrders(const QString& list)
{
    auto copy = std::make_unique<GQString>(list.toUtf8().constData());
    if (!copy->IsValid())
        return false;
    // Replaces a list not yet taken, though both commands stay queued: after lists A and B, the
    // first command sends B and the second, finding none, sends every order.
    waitingList_ = std::move(copy);
    PostSendCommand();
    return true;
}

// A command still waiting in the queue does not count as sending. Without an application the
// answer is true, as if busy.
bool CNVQCommDlg::IsSendingOrder() { return !app_ || app_->IsBusy(); }
