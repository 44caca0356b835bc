#pragma once
// The heart of Uplinker: reads the upload settings Quelvar writes, decides when
// an upload is due, finds the order folders that are ready, and runs upload
// sessions: connect (dialling when so set), send each order as one roll, hang
// up, and record the outcome in the program log, each order's "order.log" and
// the last error text. Everything runs on the caller's thread; waits go
// through the process clock, so tests never sleep.
#include "framework/text/gqlist.h"
#include "framework/text/gqstring.h"
#include "platform/dialup/dialler.h"

#include <ctime>
#include <memory>
#include <string>

class GQXProfile;
namespace platform::net {
class Session;
}
class UploadHost;

class CUploadEngine {
public:
    // Session results besides 0 (sent) and 2 (cancelled); see CRollUploader too.
    static constexpr int kFailed = 1;
    static constexpr int kCancelled = 2;

    // States.
    static constexpr int kIdle = 0;
    static constexpr int kUploading = 1;
    static constexpr int kDownloadingUpdates = 2;

    // Dial modes ("Upload Dial Mode").
    static constexpr int kDirect = 0;
    static constexpr int kActiveOrDial = 1;
    static constexpr int kNamedEntryOnly = 2;

    // The connection tries of one session, and the wait between them.
    static constexpr int kConnectAttempts = 3;
    static constexpr unsigned kRetryWaitMs = 5000;
    // How long a hang-up is waited for before the line is given up on.
    static constexpr unsigned kHangUpWaitMs = 3000;
    static constexpr unsigned kHangUpPollMs = 50;

    explicit CUploadEngine(UploadHost* host);
    virtual ~CUploadEngine();
    CUploadEngine(const CUploadEngine&) = delete;
    CUploadEngine& operator=(const CUploadEngine&) = delete;

    // Opens the settings and loads them; false when the settings store cannot be used.
    bool Init();
    // Reads the settings again and computes the next upload time.
    void LoadSettings();
    // Counts the ready and the aborted order folders; the ready count.
    int CountOrders();
    // The schedule test; moves the schedule on when it answers true.
    bool IsUploadTime();
    // One upload session for the selected orders ("path|path|...") or, with
    // null, for every ready order: 0 sent, 2 cancelled, else a failure.
    int RunSession(const GQString* selected);
    // The order loop of one connection; same results.
    int UploadOrders(const GQString* selected);
    // Fill list with new GQString folder paths (the caller deletes them: DeleteAllItems).
    void CollectPendingOrders(GQList& list);
    void CollectSelectedOrders(GQList& list, const GQString* selected);
    static void DeleteAllItems(GQList& list);

    void ClearLastError(bool loadText);
    void RecordLastError(int level, const GQString& text, int rollNumber);
    void RecordLastError(int level, unsigned id, int rollNumber);
    void SetManualSend(bool manual) { manualSend_ = manual; }

    static bool IsOrderAborted(const GQString& folder);
    static void CreateAbortedMarker(const GQString& folder);
    static void RemoveAbortedMarker(const GQString& folder);
    // Appends a record to the folder's "order.log".
    static void AppendOrderLog(int level, const GQString& folder, const GQString& text, int rollNumber);
    // The text of the folder's last "order.log" record; empty when there is none.
    static std::string LastOrderLogText(const GQString& folder);
    // Whether the service can be reached: a connection is up, or the service
    // address names this machine.
    bool IsInternetConnected();

    // Dial-up (uploadenginedialup.cpp).
    bool IsRemoteAccessInstalled();
    bool LoadRasLibrary();
    void FreeRasLibrary();
    // One connection attempt; true when the upload may go ahead.
    bool Connect();
    // Ends the connection this session dialled and waits (bounded) until it is gone.
    void HangUp();

    // Help pages (uploadenginehelp.cpp). One file over HTTPS into destination,
    // stamped with version when given; size drives its progress. True (also
    // in succeeded) when the whole file arrived.
    bool DownloadFile(const GQString& url, const GQString& destination, bool& succeeded, unsigned progressText,
                      std::time_t version, int size);
    // The help-page update of a session; true when it went through.
    bool DownloadUpdates();

    // What the status window and the application read.
    int State() const { return state_; }
    int ReadyCount() const { return readyCount_; }
    int AbortedCount() const { return abortedCount_; }
    std::time_t NextUploadTime() const { return nextUploadTime_; }
    bool UploadDelay() const { return uploadDelay_; }
    int DialMode() const { return dialMode_; }
    const GQString& ConnectionName() const { return connectionName_; }
    const GQString& LastErrorText() const { return lastErrorText_; }
    bool LastSessionFailed() const { return lastSessionFailed_; }
    bool RetryPending() const { return retryPending_; }
    void ClearRetry() { retryPending_ = false; }
    const GQString& OrderFolder() const { return orderFolder_; }
    const GQString& ServiceAddress() const { return serviceAddress_; }

private:
    void Log(int level, const GQString& text, int rollNumber = 0);
    void LogString(int level, unsigned id, int rollNumber = 0);
    void Refresh();
    // The program around it is ending (UploadHost::IsEnding).
    bool Ending() const;
    // The update's fetching and moving, inside its staging folder.
    bool FetchUpdates(const std::string& staging, const std::string& help);
    // "https://host:port" of the service address; empty when it does not parse.
    std::string ServiceOrigin() const;
    // Adds folder as a new list item, applying the aborted-marker rule; false when out of memory.
    bool Take(GQList& list, const std::string& folder);

    bool rasLoaded_ = false;
    std::unique_ptr<GQXProfile> profile_;
    UploadHost* host_;
    bool uploadDelay_ = false;
    std::time_t nextUploadTime_ = 0;
    int dialMode_ = 0;
    GQString connectionName_;
    GQString userName_;
    GQString password_;
    GQString orderFolder_;
    int readyCount_ = 0;
    int abortedCount_ = 0;
    GQString lastErrorText_;
    int state_ = kIdle;
    bool lastSessionFailed_ = false;
    bool retryPending_ = false;
    bool manualSend_ = false;
    bool dialledByUs_ = false;
    platform::dialup::Handle connection_ = platform::dialup::kNoHandle;
    GQString serviceAddress_;
    GQString authorities_;
    platform::net::Session* helpSession_ = nullptr; // the update's connection, kept between its files
};
