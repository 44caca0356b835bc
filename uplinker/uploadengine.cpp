/*
 * Runs upload sessions from stored settings. Init opens the settings and LoadSettings works out
 * the next due time; IsUploadTime then tells the caller when to start RunSession. RunSession
 * connects, lets UploadOrders send the collected folders one by one, fetches help pages over the
 * same connection and hangs up if it dialled. Outcomes go to the host's log, to each order's own
 * log and into the last-error fields. An aborted marker in an order folder keeps that order out of
 * later sessions until a manual send removes it.
 */
#include "uploadengine.h"

#include "orderfolders.h"
#include "orderlogfile.h"
#include "rolluploader.h"
#include "uploadhost.h"
#include "uploadtime.h"

#include "framework/settings/gqxprofile.h"
#include "framework/settings/scramblekey.h"
#include "platform/files/fileio.h"
#include "platform/files/uniquefd.h"
#include "platform/net/link.h"
#include "platform/net/session.h"
#include "platform/net/url.h"
#include "platform/system/clock.h"
#include "resources/uplinkerstrings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <new>
#include <unistd.h>

using namespace uplinkerstrings;

namespace {

// Both are in seconds, to be added to a time_t.
constexpr std::time_t kRetryDelay = 3600;
constexpr std::time_t kDay = 86400;

GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

// An empty name gives the folder with its closing slash, the form passed to FindFile below. An
// empty folder gets no slash, so the result stays relative instead of pointing at the root
// directory.
std::string PathIn(const GQString& folder, const std::string& name)
{
    std::string path = folder.CStr();
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

// 127.0.0.0/8, ::1 and localhost.
bool IsLoopbackHost(const std::string& host)
{
    std::string h = host;
    // A URL writes an IPv6 host in brackets, so "[::1]" has to become "::1" before the comparison.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    if (::strcasecmp(h.c_str(), "localhost") == 0 || h == "::1")
        return true;
    in_addr address{};
    return ::inet_pton(AF_INET, h.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace

CUploadEngine::CUploadEngine(UploadHost* host) : host_(host) {}

CUploadEngine::~CUploadEngine() { FreeRasLibrary(); }

bool CUploadEngine::Init()
{
    ClearLastError(true);
    profile_ = std::make_unique<GQXProfile>("Software", "Zentova", Loaded(kProductWord).CStr(), nullptr, nullptr);
    if (!profile_->OpenProductKey(0)) {
        // Without a profile LoadSettings returns at once, so a failed Init leaves the members at
        // their former values.
        profile_.reset();
        return false;
    }
    LoadSettings();
    return true;
}

void CUploadEngine::LoadSettings()
{
    if (!profile_)
        return;
    orderFolder_ = orderfolders::AsFolder(profile_->GetString("Order Folder", ":$:").CStr()).c_str();
    uploadDelay_ = profile_->GetDWORD("Upload Delay", 1) != 0;
    connectionName_ = profile_->GetString("Upload Connection", "");
    dialMode_ = static_cast<int>(profile_->GetDWORD("Upload Dial Mode", 1));
    GQString key = SettingsScrambleKey();
    // The user name is kept under "TWAIN Settings" and the password under "Print Settings", both
    // scrambled with the same key. Whatever writes these settings has to use the same entry names
    // and key.
    userName_ = profile_->GetBinaryString("TWAIN Settings", "");
    password_ = profile_->GetBinaryString("Print Settings", "");
    if (!userName_.IsEmpty())
        userName_.UnscrambleWithKey(key.CStr());
    if (!password_.IsEmpty())
        password_.UnscrambleWithKey(key.CStr());
    // Where the service is, and whom to trust for it besides the system's authorities.
    serviceAddress_ = profile_->GetString("Service Address", Loaded(kServiceAddress).CStr());
    authorities_ = profile_->GetString("Service Authority", "");
    // Missing credentials are logged and raise the failed flag, so the tray
    // alerts the user; the last error text stays as it was.
    if (dialMode_ != kDirect) {
        if (userName_.IsEmpty())
            LogString(1, kUserNameRequired);
        if (password_.IsEmpty())
            LogString(1, kPasswordRequired);
        if (userName_.IsEmpty() || password_.IsEmpty())
            lastSessionFailed_ = true;
    }
    GQString time = profile_->GetString("Upload Time", "02:00");
    nextUploadTime_ = uploadtime::Next(time.CStr(), platform::CurrentClock().Now());
}

int CUploadEngine::CountOrders()
{
    // Aborted orders are counted in both numbers: three ready folders, one of them aborted, give 3
    // and 1. UploadOrders counts readyCount_ down as orders are sent.
    readyCount_ = 0;
    abortedCount_ = 0;
    for (const std::string& folder : orderfolders::List(orderFolder_.CStr())) {
        if (!orderfolders::IsReady(folder))
            continue;
        ++readyCount_;
        if (IsOrderAborted(folder.c_str()))
            ++abortedCount_;
    }
    return readyCount_;
}

bool CUploadEngine::IsUploadTime()
{
    // Without the delay setting an upload is due at once, unless a retry is waiting for its hour
    // to pass.
    if (!uploadDelay_ && !retryPending_)
        return true;
    if (platform::CurrentClock().Now() <= nextUploadTime_)
        return false;
    // A retry is used up by this answer. The daily time moves on from the scheduled moment and not
    // from now, so a check that comes seven minutes late does not push the next upload back.
    if (retryPending_)
        retryPending_ = false;
    else
        nextUploadTime_ += kDay;
    return true;
}

int CUploadEngine::RunSession(const GQString* selected)
{
    state_ = kUploading;
    ClearLastError(true);
    Refresh();
    LogString(0, kBeginSession);
    LoadRasLibrary();

    int attempts = 0, result = kFailed;
    bool updatesFetched = false;
    // An upload that fails after a good connection also uses up an attempt and is tried again. If
    // the program is already ending, the loop is not entered and the result stays kFailed.
    while (result != 0 && result != kCancelled && attempts < kConnectAttempts && !Ending()) {
        ++attempts;
        if (Connect()) {
            result = UploadOrders(selected);
            // The update runs after a failed upload too, but not after a cancel. The flag keeps a
            // later attempt from fetching the pages again once they have arrived.
            if (result != kCancelled && !updatesFetched && IsInternetConnected()) {
                state_ = kDownloadingUpdates;
                updatesFetched = DownloadUpdates();
            }
            // Hanging up has to wait until the update is done, since it needs the line. A
            // connection that was already up before the session is left alone.
            if (dialledByUs_)
                HangUp();
            continue;
        }
        result = kFailed;
        GQString text;
        // With three attempts there are two waits, 10 seconds in all.
        if (attempts < kConnectAttempts) {
            text.Format(kAttemptFailed, attempts);
            Log(1, text);
            platform::CurrentClock().SleepMs(kRetryWaitMs);
            continue;
        }
        text.Format(kAttemptsExhausted, attempts);
        Log(2, text);
        // UploadOrders did not run for this attempt, so the orders are collected here just to note
        // the failed connection in each one's own log.
        GQList orders;
        if (selected)
            CollectSelectedOrders(orders, selected);
        else
            CollectPendingOrders(orders);
        for (int i = 0; i < orders.Count(); ++i)
            AppendOrderLog(2, *static_cast<GQString*>(orders.GetAt(i)), text, 0);
        DeleteAllItems(orders);
    }

    state_ = kIdle;
    FreeRasLibrary();
    LogString(0, kEndSession);
    // With the delay setting on, the next daily time serves as the retry. Otherwise a failed
    // session is due again in an hour; a cancelled one is not repeated by itself.
    if (result != 0 && result != kCancelled && !uploadDelay_) {
        retryPending_ = true;
        nextUploadTime_ = platform::CurrentClock().Now() + kRetryDelay;
    }
    return result;
}

int CUploadEngine::UploadOrders(const GQString* selected)
{
    GQList orders;
    if (selected)
        CollectSelectedOrders(orders, selected);
    else
        CollectPendingOrders(orders);
    if (orders.Count() == 0)
        return kFailed;

    // One session serves all orders of this call, while each order gets its own uploader. It must
    // outlive them, as they are handed a reference to it.
    platform::net::Session session({"Uplinker", authorities_.CStr()});
    int result = kFailed;
    bool stopped = false;
    // The first order that is not sent ends the loop, and those behind it stay for another
    // session.
    for (int i = 0; i < orders.Count() && !stopped && !Ending(); ++i) {
        const GQString& folder = *static_cast<GQString*>(orders.GetAt(i));
        GQString name(orderfolders::NameOf(folder.CStr()).c_str());
        CRollUploader uploader(host_, session, serviceAddress_);
        int rollNumber = 0;
        result = uploader.UploadOrder(folder, rollNumber);
        GQString text;
        if (result == 0) {
            // Recorded before the folder is emptied: a crash in between leaves
            // an order that the log already calls sent, and the next session
            // only finishes emptying it.
            text.Format(kSentOrder, name.CStr());
            // After a crash between the record and the emptying, the last record already holds
            // this text, and a second one would report the order as sent twice.
            if (LastOrderLogText(folder) != text.CStr())
                AppendOrderLog(0, folder, text, rollNumber);
            uploader.CleanUpOrder();
            // The count may already be 0 here, because the list can hold sent but unemptied
            // folders that CountOrders does not count.
            if (readyCount_ > 0)
                --readyCount_;
            Refresh();
            text.Format(kEndOrder, name.CStr());
            Log(0, text, rollNumber);
            continue;
        }
        stopped = true;
        if (result == kCancelled && Ending()) {
            // Not the user's cancel: the roll state holds what the service
            // has, so the next start resumes the order. No abort marker, no failure.
            text.Format(kStoppedForEnd, name.CStr());
            Log(1, text, rollNumber);
            break;
        }
        // The general message goes first and the uploader's own text second, so the last error
        // text ends up with the actual cause. A cancel records just the second.
        if (result != kCancelled) {
            text.Format(kUnableToUpload, name.CStr());
            RecordLastError(2, text, rollNumber);
        }
        uploader.TakeStatusText(text);
        RecordLastError(2, text, rollNumber);
        AppendOrderLog(2, folder, text, rollNumber);
        if (result == kCancelled)
            CreateAbortedMarker(folder);
    }
    // Every ready order went out, also when this list held fewer; a stop for
    // a failure or a cancel is never turned into success.
    if (!stopped && readyCount_ == 0)
        result = 0;
    DeleteAllItems(orders);
    return result;
}

// True means that collecting may go on, not that the folder was added: an aborted order is passed
// over with true unless this is a manual send.
bool CUploadEngine::Take(GQList& list, const std::string& folder)
{
    if (IsOrderAborted(folder.c_str())) {
        if (!manualSend_)
            return true;
        RemoveAbortedMarker(folder.c_str());
    }
    auto* item = new (std::nothrow) GQString(folder.c_str());
    // The list holds the item only once Add succeeds; until then it must be deleted here. On
    // failure the whole list is emptied, so UploadOrders finds no orders and returns kFailed
    // rather than sending part of them.
    if (item && item->IsValid() && list.Add(item))
        return true;
    delete item;
    RecordLastError(2, kOutOfMemory, 0);
    DeleteAllItems(list);
    return false;
}

void CUploadEngine::CollectPendingOrders(GQList& list)
{
    // A sent order whose emptying a crash cut short is taken too, to be finished.
    for (const std::string& folder : orderfolders::List(orderFolder_.CStr()))
        if ((orderfolders::IsReady(folder) || CRollUploader::HoldsClosedRoll(folder)) && !Take(list, folder))
            return;
}

void CUploadEngine::CollectSelectedOrders(GQList& list, const GQString* selected)
{
    if (!selected)
        return;
    std::string work = selected->CStr();
    // A bar has to close each path: "a|b|" yields a and b, and text behind the last bar is not
    // taken.
    for (std::size_t bar; (bar = work.find('|')) != std::string::npos; work.erase(0, bar + 1)) {
        // Only order folders of our own order folder are sent (and later emptied).
        std::string folder = orderfolders::Accept(orderFolder_.CStr(), work.substr(0, bar));
        if (!folder.empty() && !Take(list, folder))
            return;
    }
}

void CUploadEngine::DeleteAllItems(GQList& list)
{
    // The list stores untyped pointers, so each is cast back to GQString for its destructor to
    // run. Emptying the list afterwards keeps it from holding dangling pointers.
    for (int i = 0; i < list.Count(); ++i)
        delete static_cast<GQString*>(list.GetAt(i));
    list.RemoveAll();
}

void CUploadEngine::ClearLastError(bool loadText)
{
    // With loadText false the failed flag is lowered but the last message stays readable.
    if (loadText)
        lastErrorText_ = Loaded(kNoError);
    lastSessionFailed_ = false;
}

void CUploadEngine::RecordLastError(int level, const GQString& text, int rollNumber)
{
    lastErrorText_ = text;
    lastSessionFailed_ = true;
    Log(level, text, rollNumber);
}

void CUploadEngine::RecordLastError(int level, unsigned id, int rollNumber)
{
    RecordLastError(level, Loaded(id), rollNumber);
}

bool CUploadEngine::IsOrderAborted(const GQString& folder)
{
    return !orderfolders::FindFile(PathIn(folder, ""), orderfolders::AbortedMarkerName()).empty();
}

void CUploadEngine::CreateAbortedMarker(const GQString& folder)
{
    // The marker is an empty file: made, then closed at once.
    platform::UniqueFd marker(
        platform::OpenRegularFile(PathIn(folder, orderfolders::AbortedMarkerName()), O_WRONLY | O_CREAT, 0600));
}

void CUploadEngine::RemoveAbortedMarker(const GQString& folder)
{
    // The marker is deleted under the path FindFile reports, which is the name as it stands on
    // disk.
    std::string marker = orderfolders::FindFile(PathIn(folder, ""), orderfolders::AbortedMarkerName());
    if (!marker.empty())
        ::unlink(marker.c_str());
}

void CUploadEngine::AppendOrderLog(int level, const GQString& folder, const GQString& text, int rollNumber)
{
    CNVQLogFile(PathIn(folder, "order.log")).Append(level, text.CStr(), rollNumber);
}

std::string CUploadEngine::LastOrderLogText(const GQString& folder)
{
    CNVQLogFile log(PathIn(folder, "order.log"));
    OrderLogEntry entry;
    std::string text, last;
    // The log is read from its first record on, and each record read replaces the one before; with
    // none, last stays empty.
    for (bool ok = log.ReadFirst(entry, text); ok; ok = log.ReadNext(entry, text))
        last = text;
    log.Close();
    return last;
}

bool CUploadEngine::IsInternetConnected()
{
    // A service on this machine is always reachable, whatever the network says.
    platform::net::Url url;
    if (platform::net::ParseUrl(serviceAddress_.CStr(), url) && IsLoopbackHost(url.host))
        return true;
    return platform::net::CurrentLink().IsConnected();
}

void CUploadEngine::Log(int level, const GQString& text, int rollNumber)
{
    // The engine also works without a host: logging and refreshing then do nothing, and Ending
    // answers false.
    if (host_)
        host_->Log(level, text.CStr(), rollNumber);
}

void CUploadEngine::LogString(int level, unsigned id, int rollNumber) { Log(level, Loaded(id), rollNumber); }

bool CUploadEngine::Ending() const { return host_ && host_->IsEnding(); }

void CUploadEngine::Refresh()
{
    if (host_)
        host_->RefreshStatusWindow();
}
