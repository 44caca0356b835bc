#pragma once
// The automation object "NVQComm.Application" on the session bus, through
// which Quelvar pauses and resumes the order polling, reports changed upload
// settings, writes log entries and asks for orders to be sent. It also owns
// the two polling timers, receives the tray menu's commands, enables the
// menu's items, and keeps the program alive while Quelvar runs. It has no
// window: its loop (Run) is the program's life.
#include "framework/text/gqstring.h"

#include <QDBusContext>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <memory>
#include <string>

class CUplinkerApp;
class QMenu;

class CNVQCommDlg : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "NVQComm.Application")
    Q_PROPERTY(bool CheckForDrders READ CheckForDrders WRITE SetCheckForDrders)

public:
    static constexpr int kCountTimerId = 0x19540411;
    static constexpr int kCountPeriodMs = 5000;
    static constexpr int kDueTimerId = 0x19550408;
    static constexpr int kDuePeriodMs = 15000;
    // How often the loop gives the application an idle pass (the alert check).
    static constexpr int kIdlePeriodMs = 500;

    // app may be null (an object without the program around it).
    CNVQCommDlg(CUplinkerApp* app, const std::string& programFolder);
    ~CNVQCommDlg() override;

    // Takes the object's name on the session bus; false when it is taken or
    // there is no bus. Starts the timers when it succeeded.
    bool RegisterRunningObject();
    bool IsRegistered() const { return registered_; }
    // Runs until the object ends (Close while Quelvar does not run, or End).
    void Run();
    // WM_CLOSE and Cancel: ends the loop unless Quelvar runs; true when it ended.
    bool Close();
    // Ends the loop whether or not Quelvar runs (the program is told to end).
    void End();

    // The tray menu's commands that this object handles.
    void OnCommand(unsigned id);
    // Enables the tray menu's items.
    void OnInitMenuPopup(QMenu* menu);
    // The timers' ticks.
    void OnCountTick();
    void OnDueTick();

    // Whether Quelvar runs, checked afresh.
    bool IsMainProgramRunning();
    const std::string& MainProgramPath() const { return mainProgramPath_; }
    bool OrdersReady() const { return ordersReady_; }
    bool HasWaitingList() const { return waitingList_ != nullptr; }
    // Starts or stops the timers (at registration; tests start them by hand).
    void StartTimers();
    bool TimersRunning() const { return countTimer_.isActive() && dueTimer_.isActive(); }

    // The automation interface.
    bool CheckForDrders() const { return checkForOrders_; }
    // TRUE counts the ready orders at once and, when there are some, queues
    // the due tick's step (the schedule still decides).
    void SetCheckForDrders(bool check);

public slots:
    void UploadOptionsChanged();
    int ShowLog();
    int ClearLog();
    int Log(int level, const QString& text);
    bool SendAllOrders();
    bool SendSelectedOrders(const QString& list);
    bool IsSendingOrder();

private:
    // The common step of the due tick and "Send Orders Now".
    void SendNow();
    // Queues "Send Orders Now" behind the events already waiting.
    void PostSendCommand();

    std::string mainProgramPath_;
    bool checkForOrders_ = true;
    bool registered_ = false;
    CUplinkerApp* app_;
    bool mainProgramRunning_ = false;
    bool ordersReady_ = false;
    std::unique_ptr<GQString> waitingList_;
    QTimer countTimer_;
    QTimer dueTimer_;
    QTimer idleTimer_;
    QEventLoop loop_;
    bool ended_ = false;
    // A due step queued by SetCheckForDrders(true) has not run yet.
    bool dueStepPosted_ = false;
};
