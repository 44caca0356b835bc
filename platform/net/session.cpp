/*
 * Runs HTTPS, plain HTTP and FTP transfers through libcurl, each on a channel that pairs an easy
 * handle with its error text and reply log. A call checks for the handle, resets and configures
 * it, then has Perform drive it on the multi handle the channels share, where a GET started
 * earlier advances alongside. Callbacks move the bytes between libcurl and the caller and can stop
 * a transfer through their return value. When a call ends, its code and channel are recorded for
 * LastError and LastResponse. Preparing a channel again wipes what its previous transfer left.
 */
#include "session.h"

#include "interneterror.h"
#include "url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace platform::net {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct MemorySource {
    const std::string* data;
    std::size_t offset = 0;
};

size_t ReadMemory(char* buffer, size_t size, size_t count, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    // The count shrinks to what is left and is 0 at the end, which libcurl takes as the end of the
    // data: 10 bytes read through a 4-byte buffer give 4, 4, 2, 0.
    size_t n = std::min(size * count, source->data->size() - source->offset);
    std::memcpy(buffer, source->data->data() + source->offset, n);
    source->offset += n;
    return n;
}

struct SourceCall {
    const FtpSource* source;
    long stop = 0; // kCancel or kFail once the source said so
};

size_t ReadSource(char* buffer, size_t size, size_t count, void* user)
{
    auto* call = static_cast<SourceCall*>(user);
    long n = (*call->source)(buffer, size * count);
    if (n >= 0)
        return static_cast<size_t>(n);
    // libcurl reports just that a callback aborted, so the source's own reason is kept here for
    // FtpStore to tell a cancel from a failure.
    call->stop = n;
    return CURL_READFUNC_ABORT;
}

struct BodySink {
    std::string* body;
    std::size_t limit;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    // A block that would pass the limit is dropped whole, so the body can end short of it: with a
    // limit of 1000 and 900 bytes held, a block of 100 is kept and one of 101 ends the transfer.
    if (sink->body->size() + size * count > sink->limit)
        return 0; // ends the transfer
    sink->body->append(data, size * count);
    return size * count;
}

struct ReceiverCall {
    CURL* curl;
    const BodyReceiver* receiver;
    BodySink other; // the body of a reply other than 200
};

size_t WriteToReceiver(char* data, size_t size, size_t count, void* user)
{
    auto* call = static_cast<ReceiverCall*>(user);
    long status = 0;
    // The header lines come before any body byte, so the status is already known when the first
    // block arrives.
    curl_easy_getinfo(call->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return WriteBody(data, size, count, &call->other);
    long taken = (*call->receiver)(data, size * count);
    return taken == static_cast<long>(size * count) ? size * count : 0; // anything else ends the transfer
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user)
{
    auto* headers = static_cast<std::string*>(user);
    // A new status line starts a new response (after "100 Continue").
    if (size * count >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        headers->clear();
    headers->append(data, size * count);
    return size * count;
}

int CollectReply(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_IN)
        static_cast<Session::ResponseLog*>(user)->Add(data, size);
    // libcurl requires 0 from a debug callback.
    return 0;
}

// This libcurl can miss the end of a name lookup (the data connection of each
// FTP transfer after the first) and sleep out its full second; so a transfer
// looks again soon after any activity, and backs off while nothing happens.
constexpr int kShortestWaitMs = 1;
constexpr int kLongestWaitMs = 4;

} // namespace

// Walks the raw lines and returns the first one whose name matches. For "Content-Length: 42" the
// colon stands 14 characters in, the length of the name, and the value runs from position 16 to
// 17. A status line holding no colon is passed over, because the colon found then lies beyond the
// line's end.
bool HttpReply::Header(const std::string& name, std::string& value) const
{
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    std::size_t line = 0;
    while (line < headers.size()) {
        std::size_t end = headers.find('\n', line);
        if (end == std::string::npos)
            end = headers.size();
        std::size_t colon = headers.find(':', line);
        // The length test comes first: it rejects names that are mere prefixes and keeps the
        // comparison inside the headers.
        if (colon < end && colon - line == name.size() &&
            std::equal(name.begin(), name.end(), headers.begin() + static_cast<std::ptrdiff_t>(line), same)) {
            std::size_t first = headers.find_first_not_of(" \t", colon + 1);
            std::size_t last = headers.find_last_not_of(" \t\r", end - 1);
            // A header with nothing after the colon leaves last before first; the value is then
            // empty and the header still counts as found.
            value = first < end && last != std::string::npos && last >= first ? headers.substr(first, last - first + 1)
                                                                              : "";
            return true;
        }
        line = end + 1;
    }
    return false;
}

// Clearing waits for the line after a final one, so that a finished reply stays readable until the
// server speaks again. "220-Hello" and "220 Ready" are kept together, and a following "331
// Password" replaces both.
void Session::ResponseLog::Add(const char* data, std::size_t size)
{
    if (ended)
        text.clear();
    text.append(data, size);
    // "NNN text" ends an FTP reply ("NNN-text" continues it); an HTTP reply's
    // lines all belong to one response until the next status line.
    ended = size >= 4 && std::isdigit(static_cast<unsigned char>(data[0])) &&
            std::isdigit(static_cast<unsigned char>(data[1])) && std::isdigit(static_cast<unsigned char>(data[2])) &&
            data[3] == ' ';
    if (size >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        text.assign(data, size);
        ended = false;
    }
}

// Not copyable, since libcurl holds pointers to the error buffer and the log, and the destructor
// frees the handle.
struct Session::Channel {
    CURL* easy = curl_easy_init();
    ResponseLog response;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() { curl_easy_cleanup(easy); }
};

// State of the GET that runs beside other calls. It goes from idle to running, to done when it
// ended but was not yet taken, and back to idle in FinishStartedGet. Reply and sink live here
// rather than on a stack, as the transfer outlasts the call that started it.
struct Session::Started {
    Channel channel;
    HttpReply reply;
    BodySink sink{&reply.body, 0};
    std::function<void()> ended;
    bool running = false;
    bool done = false;
    int result = CURLE_OK;
};

Session::Session(SessionOptions options)
    : options_(std::move(options)), https_(std::make_unique<Channel>()), http_(std::make_unique<Channel>()),
      ftp_(std::make_unique<Channel>()), started_(std::make_unique<Started>())
{
    GlobalInit();
    multi_ = curl_multi_init();
}

Session::~Session()
{
    // A GET still in flight must leave the multi handle before its easy handle is freed; the multi
    // handle goes last because it holds the connections.
    if (started_->running && multi_)
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), started_->channel.easy);
    https_.reset();
    http_.reset();
    ftp_.reset();
    started_.reset();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

const std::string& Session::LastResponse() const
{
    // The result refers to the channel's own log, not a copy: preparing that channel again empties
    // it, so a caller who needs the text for longer must copy it.
    static const std::string none;
    return last_ ? last_->response.text : none;
}

void Session::Prepare(Channel& channel, const char* protocols)
{
    CURL* curl = channel.easy;
    // Reset keeps the live connections for reuse.
    curl_easy_reset(curl);
    // Failure prefers this text whenever it is not empty, so a message left by an earlier transfer
    // would be reported for a new one.
    channel.errorBuffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, channel.errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which would not suit a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host that was asked for.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.authorities.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options_.authorities.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stallSeconds);
    if (options_.replyTimeoutSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, options_.replyTimeoutSeconds);
        // This option counts in milliseconds, so a limit of 20 seconds is passed as 20000.
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, options_.replyTimeoutSeconds * 1000);
    }
    // The server's replies, for LastResponse (verbose output goes to the callback, not stderr).
    channel.response = ResponseLog{};
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, CollectReply);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &channel.response);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
}

bool Session::HaveHandle(const Channel& channel, std::string& error)
{
    if (channel.easy)
        return true;
    error = curl_easy_strerror(CURLE_FAILED_INIT);
    lastError_ = kInternetInternalError;
    // Without this, LastResponse would go on showing the reply of an earlier call beside this
    // failure.
    last_ = nullptr;
    return false;
}

void Session::Ended(const Channel& channel, int code)
{
    lastError_ = InternetErrorOfCurl(code);
    last_ = &channel;
}

// A reply such as 404 is still CURLE_OK here, as no option makes libcurl fail on a status; callers
// read it from the reply. Without a multi handle the transfer runs alone, and a started GET cannot
// advance beside it.
int Session::Perform(Channel& channel)
{
    CURL* easy = channel.easy;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int result = CURLE_FAILED_INIT;
    if (!multi)
        result = curl_easy_perform(easy);
    else if (curl_multi_add_handle(multi, easy) == CURLM_OK)
        result = Drive(easy);
    Ended(channel, result);
    return result;
}

bool Session::TakeEnded(void* easy, int& result)
{
    for (auto it = endedTransfers_.begin(); it != endedTransfers_.end(); ++it) {
        if (it->first == easy) {
            result = it->second;
            endedTransfers_.erase(it);
            return true;
        }
    }
    return false;
}

// Each round lets libcurl work, gathers the transfers that ended, then sleeps briefly. Calls can
// nest: `ended` may start a request whose own loop runs inside this one and sees the outer
// transfer finish. That result is then parked in endedTransfers_, where the outer loop finds it on
// return.
int Session::Drive(void* easy)
{
    CURLM* multi = static_cast<CURLM*>(multi_);
    int wait = kShortestWaitMs;
    for (;;) {
        int result = CURLE_OK;
        // A call made from the started GET's `ended` may have seen this transfer end.
        if (TakeEnded(easy, result))
            return result;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
            return CURLE_OUT_OF_MEMORY;
        }
        // Results are copied out first, because removing a handle invalidates the messages that
        // libcurl handed out.
        std::vector<std::pair<CURL*, int>> ended;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE)
                ended.emplace_back(message->easy_handle, message->data.result);
        bool startedEnded = false;
        for (const auto& [handle, code] : ended) {
            // A finished handle has to leave the multi handle before its channel can be added
            // again for the next call.
            curl_multi_remove_handle(multi, handle);
            if (handle == started_->channel.easy && started_->running) {
                started_->running = false;
                started_->done = true;
                started_->result = code;
                startedEnded = true;
            } else {
                endedTransfers_.emplace_back(handle, code);
            }
        }
        // FinishStartedGet is the one waiting here, and it has already dropped the callback.
        if (startedEnded && easy == started_->channel.easy)
            return started_->result;
        if (startedEnded && started_->ended)
            // Taken out first: the callback may start the next GET.
            std::exchange(started_->ended, nullptr)();
        if (TakeEnded(easy, result))
            return result;
        if (!running) {
            // Nothing left to run, and this transfer was never seen to end.
            curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
            return CURLE_FAILED_INIT;
        }
        long timeout = -1;
        curl_multi_timeout(multi, &timeout);
        // A negative timeout means libcurl has no timer set. With a wait of 4, a timer of 2 ms is
        // kept and one of 250 ms is cut to 4.
        if (timeout < 0 || timeout > wait)
            timeout = wait;
        int active = 0;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(timeout), &active);
        // Idle rounds wait 1, 2, 4, 4 ms and so on; any activity brings the wait back to 1.
        wait = active ? kShortestWaitMs : std::min(wait * 2, kLongestWaitMs);
    }
}

std::string Session::Failure(const Channel& channel, int code)
{
    return channel.errorBuffer[0] ? std::string(channel.errorBuffer)
                                  : std::string(curl_easy_strerror(static_cast<CURLcode>(code)));
}

// Clears the reply even when there is no handle, so a caller never sees an older response. The
// handle keeps a pointer to reply.headers, so the reply must stay in place until the transfer has
// ended.
void* Session::BeginHttps(Channel& channel, const std::string& url, HttpReply& reply, std::string& error)
{
    reply = HttpReply{};
    if (!HaveHandle(channel, error))
        return nullptr;
    Prepare(channel, "https");
    CURL* curl = channel.easy;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    return curl;
}

bool Session::ReplyOf(Channel& channel, int code, HttpReply& reply, std::string& error)
{
    curl_easy_getinfo(channel.easy, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.complete = code == CURLE_OK;
    if (code != CURLE_OK)
        error = Failure(channel, code);
    // The answer depends on the status alone, not on the code. A 200 whose body passed the limit
    // gives true, with complete false and error set; a refused connection leaves the status at 0
    // and gives false.
    return reply.status != 0;
}

bool Session::Https(Method method, const std::string& url, const std::string& body, HttpReply& reply,
                    std::string& error)
{
    CURL* curl = static_cast<CURL*>(BeginHttps(*https_, url, reply, error));
    if (!curl)
        return false;
    // The handle points at these locals, which is sound because Perform returns after the transfer
    // has ended and the next Prepare resets the options.
    BodySink sink{&reply.body, options_.maxReplyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    MemorySource source{&body};
    // A GET needs no options of its own after the reset, and its body argument goes unused.
    if (method == Method::Put) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMemory);
        curl_easy_setopt(curl, CURLOPT_READDATA, &source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    return ReplyOf(*https_, Perform(*https_), reply, error);
}

bool Session::StartGet(const std::string& url, std::function<void()> ended, std::string& error)
{
    Started& started = *started_;
    // A finished GET blocks the next one too, since its reply sits in the shared state until
    // FinishStartedGet moves it out.
    if (started.running || started.done) {
        // One at a time: the caller takes the last one first.
        error = curl_easy_strerror(CURLE_FAILED_INIT);
        lastError_ = kInternetInternalError;
        return false;
    }
    CURL* curl = static_cast<CURL*>(BeginHttps(started.channel, url, started.reply, error));
    if (!curl)
        return false;
    started.sink = BodySink{&started.reply.body, options_.maxReplyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &started.sink);
    started.ended = std::move(ended);
    CURLM* multi = static_cast<CURLM*>(multi_);
    // Adding the handle transfers nothing yet; the request advances while some call is in Drive.
    if (multi && curl_multi_add_handle(multi, curl) == CURLM_OK) {
        started.running = true;
        return true;
    }
    // Without a multi handle the request runs here, to its end.
    started.result = multi ? CURLE_FAILED_INIT : curl_easy_perform(curl);
    // Set before the callback, so that FinishStartedGet called from it takes the result instead of
    // finding none.
    started.done = true;
    if (started.ended)
        std::exchange(started.ended, nullptr)();
    return true;
}

bool Session::FinishStartedGet(HttpReply& reply, std::string& error)
{
    Started& started = *started_;
    if (!started.running && !started.done) {
        reply = HttpReply{};
        error = curl_easy_strerror(CURLE_FAILED_INIT);
        lastError_ = kInternetInternalError;
        last_ = nullptr;
        return false;
    }
    if (started.running) {
        // Taken here: whoever waits has no need to be called.
        started.ended = nullptr;
        started.result = Drive(started.channel.easy);
        started.running = false;
    }
    // Frees the slot for another StartGet.
    started.done = false;
    // A GET that ended in the background becomes the session's last call here, when it is taken,
    // and not before.
    Ended(started.channel, started.result);
    bool answered = ReplyOf(started.channel, started.result, started.reply, error);
    reply = std::move(started.reply);
    return answered;
}

bool Session::HttpsGet(const std::string& url, const BodyReceiver& receiver, HttpReply& reply, std::string& error)
{
    CURL* curl = static_cast<CURL*>(BeginHttps(*https_, url, reply, error));
    if (!curl)
        return false;
    ReceiverCall call{curl, &receiver, {&reply.body, options_.maxReplyBytes}};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToReceiver);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &call);
    return ReplyOf(*https_, Perform(*https_), reply, error);
}

// The trailing slash is added first, so front() never meets an empty string. A folder "1001"
// becomes "/1001/", and an empty one becomes "/".
std::string Session::FtpUrl(const FtpTarget& target, const std::string& remoteName)
{
    std::string folder = target.folder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (folder.front() != '/')
        folder.insert(folder.begin(), '/');
    // Names from a server reply may hold blanks, '#', '?' or '%': libcurl decodes the escapes again.
    return "ftp://" + target.host + ":" + std::to_string(target.port) + PercentEncode(folder + remoteName, "/");
}

void Session::PrepareFtp(const FtpTarget& target, const std::string& remoteName)
{
    Prepare(*ftp_, "ftp");
    CURL* curl = ftp_->easy;
    // The address can be a local, since libcurl copies the strings it is given.
    std::string url = FtpUrl(target, remoteName);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, target.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, target.password.c_str());
    // One CWD into the folder, as the service lays them out; no folders are made.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Null selects passive mode; "-" selects active mode on the machine's default address.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, target.passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
}

bool Session::HttpGet(const std::string& url, HttpReply& reply, std::string& error)
{
    reply = HttpReply{};
    if (!HaveHandle(*http_, error))
        return false;
    Prepare(*http_, "http");
    CURL* curl = http_->easy;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // straight to the server, whatever the environment says
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    BodySink sink{&reply.body, options_.maxReplyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    return ReplyOf(*http_, Perform(*http_), reply, error);
}

// The transfer runs synchronously, so the source is called from within this call and need not
// outlive it.
FtpOutcome Session::FtpStore(const FtpTarget& target, const std::string& remoteName, std::uint64_t size,
                             const FtpSource& source, std::string& error)
{
    if (!HaveHandle(*ftp_, error))
        return FtpOutcome::Failed;
    PrepareFtp(target, remoteName);
    CURL* curl = ftp_->easy;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadSource);
    SourceCall call{&source};
    curl_easy_setopt(curl, CURLOPT_READDATA, &call);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    CURLcode code = static_cast<CURLcode>(Perform(*ftp_));
    if (code == CURLE_OK) {
        curl_off_t sent = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
        // A result of CURLE_OK is not enough: if 600 of 1000 bytes were sent, the outcome is
        // Failed, and the 0 that Perform left in lastError_ is replaced.
        if (static_cast<std::uint64_t>(sent) == size)
            return FtpOutcome::Stored;
        error = curl_easy_strerror(CURLE_UPLOAD_FAILED);
        lastError_ = kInternetConnectionAborted;
        return FtpOutcome::Failed;
    }
    error = Failure(*ftp_, code);
    return call.stop == kCancel ? FtpOutcome::Cancelled : FtpOutcome::Failed;
}

bool Session::FtpDelete(const FtpTarget& target, const std::string& remoteName, std::string& error)
{
    if (!HaveHandle(*ftp_, error))
        return false;
    // A line break would let the name send commands of its own.
    if (remoteName.empty() || remoteName.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        error = curl_easy_strerror(CURLE_URL_MALFORMAT);
        lastError_ = kInternetInvalidUrl;
        return false;
    }
    // The folder itself is the address; DELE names the file in it after the CWD.
    PrepareFtp(target, "");
    CURL* curl = ftp_->easy;
    curl_slist* commands = curl_slist_append(nullptr, ("DELE " + remoteName).c_str());
    // libcurl keeps just the pointer to this list, so it must live until Perform returns; the
    // option is cleared before the list is freed.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
    // No listing of the folder is fetched; the transfer amounts to its commands.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    CURLcode code = static_cast<CURLcode>(Perform(*ftp_));
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    if (code == CURLE_OK)
        return true;
    // A server that refuses DELE makes the whole transfer fail, so a refusal arrives here as well
    // as a lost connection.
    error = Failure(*ftp_, code);
    return false;
}

} // namespace platform::net
