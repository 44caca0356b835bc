#pragma once
// Uplinker's application object: starts the program (single instance, the
// session bus, the class record, log, upload engine, tray icon, automation
// object) and offers what the automation object, the windows and the engine
// share: sending orders with the tray animation, counting ready orders into
// the tray, the status window, the log, and the alert that flashes after a
// failure. The upload work itself is the engine's.
#include "gqcsystemtray.h"
#include "uploadstatusdlg.h"

#include "framework/progress/gqxbasicuicontext.h"
#include "platform/docview/application.h"
#include "platform/ui/singleinstance.h"
#include "uplinker/uploadhost.h"

#include <QPointer>

#include <memory>
#include <string>

class CNVQCommDlg;
class CNVQLogFile;
class CUploadEngine;
class GQString;
struct OrderLogEntry;

// The program's progress context: a session's progress answers cancelled
// while the program ends.
class UplinkerUIContext final : public GQXBasicUIContext {
public:
    explicit UplinkerUIContext(const UploadHost& host) : host_(host) {}
    bool IsCancelled() override
    {
        // The base pumps events first, which may deliver the signal.
        bool cancelled = GQXBasicUIContext::IsCancelled();
        return cancelled || host_.IsEnding();
    }

private:
    const UploadHost& host_;
};

class CUplinkerApp : public platform::Application, public UploadHost {
public:
    static constexpr int kSendAnimationMs = 100;
    static constexpr int kAlertAnimationMs = 1000;

    CUplinkerApp(int& argc, char** argv);
    ~CUplinkerApp() override;

    static CUplinkerApp* Get();

    // Start-up, then the automation object's loop; always false, so the
    // program ends when that loop ends. A termination signal ends it too.
    bool InitInstance() override;
    // 1 after a failed start (a second start is no failure), else 0.
    int ExitInstance() override;
    // Start-up up to the automation object's loop; false when the program is to end.
    bool Start();
    // Flashes the alert once the engine failed and no status window shows it.
    bool OnIdle(long count) override;

    // One upload session with the tray animation; 4 while one runs.
    int SendOrders(const GQString* list);
    // Counts the ready orders into the tray icon and tooltip; -1 while sending.
    int UpdateOrderCount();
    bool IsUploadDue();
    void ReloadSettings();
    void ClearRetry();
    void SetManualSend(bool manual);

    void ShowStatusWindow();
    void StatusWindowClosed();
    void RefreshStatusWindow() override;
    bool IsStatusWindowOpen() const { return statusOpen_; }
    CUploadStatusDlg* StatusWindow() const { return statusDlg_; }

    int Log(int level, const char* text, int rollNumber) override;
    int LogString(int level, unsigned id, int rollNumber);
    bool ReadFirstLogEntry(OrderLogEntry& entry, std::string& text);
    bool ReadNextLogEntry(OrderLogEntry& entry, std::string& text);
    bool CloseLog();
    // The log report, modal.
    int ShowLogReport();
    int DeleteLog();
    void ShowAbout();
    // "Exit": closes the status window and then the automation object, which
    // ends only while Quelvar does not run.
    void Exit();
    // A termination signal (the desktop session ends): ends as "Exit" does,
    // whether or not Quelvar runs; a running session first stops at its next
    // safe point, its order left to go on at the next start.
    void EndForSignal();
    bool IsEnding() const override { return ending_; }
    // A command of the tray menu.
    void OnCommand(unsigned id);

    // The folder of the program file; tests point it elsewhere before Start.
    const std::string& GetProgramFolder() const { return programFolder_; }
    void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
    // "Uplinker.log" in the data folder.
    static std::string GetLogPath();

    CUploadEngine* Engine() const { return engine_.get(); }
    GQCSystemTray& Tray() { return tray_; }
    CNVQCommDlg* CommDlg() const { return commDlg_.get(); }
    bool IsBusy() const { return busy_; }
    bool IsFlashing() const { return flashing_; }
    // Whether Start registered the automation object (tests may leave it off).
    void SetRegisterOnBus(bool registerOnBus) { registerOnBus_ = registerOnBus; }

private:
    void RecordClass();
    void CloseStatusWindow();

    UplinkerUIContext uiContext_{*this};
    std::unique_ptr<CNVQLogFile> log_;
    int lastOrderCount_ = -1;
    QPointer<CUploadStatusDlg> statusDlg_;
    bool busy_ = false;
    GQCSystemTray tray_;
    std::unique_ptr<CUploadEngine> engine_;
    bool statusOpen_ = false;
    bool flashing_ = false;
    std::unique_ptr<CNVQCommDlg> commDlg_;
    platform::SingleInstance instance_{"Uplinker"};
    std::string programFolder_;
    bool registerOnBus_ = true;
    bool startFailed_ = false;
    bool ending_ = false;
};
