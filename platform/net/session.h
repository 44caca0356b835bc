#pragma once
// An internet session: HTTPS requests and FTP uploads over libcurl, with the
// connections kept between calls. TLS peers are always verified, against the
// system's authorities or, when the session names a file of them, against those.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct SessionOptions {
    std::string agent;       // User-Agent of HTTP requests
    std::string authorities; // PEM file of trusted authorities; empty: the system's
    long connectTimeoutSeconds = 30;
    // A transfer that moves less than one byte a second for this long fails.
    long stallSeconds = 60;
    // How long a server may take to answer a command (and, in active FTP, to
    // connect back); 0 leaves libcurl's own limit.
    long replyTimeoutSeconds = 0;
    // A reply body beyond this is cut off there (reply.complete is then false).
    std::size_t maxReplyBytes = 1u << 20;
};

enum class Method { Get, Put };

struct HttpReply {
    long status = 0;
    std::string headers; // the raw header lines of the final response, CR LF kept
    std::string body;
    bool complete = false; // false when the body broke off

    // The value of header `name` (names ignore case, as HTTP has them; spaces
    // around the value are dropped); false when the response has no such header.
    bool Header(const std::string& name, std::string& value) const;
};

// Where an FTP upload goes.
struct FtpTarget {
    std::string host;
    int port = 21;
    std::string folder; // path of the target folder, e.g. "/1001"
    std::string user;
    std::string password;
    bool passive = true;
};

enum class FtpOutcome { Stored, Cancelled, Failed };

// Fills up to `room` bytes into `buffer` for an upload: the count given, 0 at
// the end of the data, kCancel to stop at the user's request, kFail when the
// source cannot be read.
using FtpSource = std::function<long(char* buffer, std::size_t room)>;
inline constexpr long kCancel = -1;
inline constexpr long kFail = -2;

// Takes the next block of a reply body: the count taken, or kCancel or kFail
// (anything short of the block's size) to stop the transfer.
using BodyReceiver = std::function<long(const char* data, std::size_t size)>;

class Session {
public:
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One HTTPS request; redirects are not followed. True when a response came,
    // even one whose body broke off (reply.complete tells; error says why).
    // False when none came: error names the failure.
    bool Https(Method method, const std::string& url, const std::string& body, HttpReply& reply,
               std::string& error);

    // An HTTPS GET whose body, when the status is 200, goes block by block to
    // receiver instead of reply.body (other replies keep theirs, up to the
    // session's limit). Results as Https; reply.complete is false when the
    // body broke off or the receiver stopped it.
    bool HttpsGet(const std::string& url, const BodyReceiver& receiver, HttpReply& reply, std::string& error);

    // Starts an HTTPS GET that runs beside the session's other calls: the
    // session moves it along while any call waits on the network, and calls
    // `ended` from that wait (never from inside a transfer's callback, so
    // `ended` may make calls of its own) once its response is whole or it
    // failed. One at a time. False with error when it could not be started.
    bool StartGet(const std::string& url, std::function<void()> ended, std::string& error);
    // Waits for the started GET when it has not ended and hands out its
    // response; results as Https. Must not be called from a transfer's
    // callback before the GET has ended. False with error when none was started.
    bool FinishStartedGet(HttpReply& reply, std::string& error);

    // A plain HTTP/1.0 GET straight to the server (no proxy), redirects not
    // followed, the body cut off at maxReplyBytes (reply.complete false then).
    // True when a response came; false with error naming the failure.
    bool HttpGet(const std::string& url, HttpReply& reply, std::string& error);

    // Stores `size` bytes from `source` as `remoteName` in the target folder,
    // in binary mode.
    FtpOutcome FtpStore(const FtpTarget& target, const std::string& remoteName, std::uint64_t size,
                        const FtpSource& source, std::string& error);

    // Deletes `remoteName` in the target folder; false with error when the
    // server refused or could not be reached.
    bool FtpDelete(const FtpTarget& target, const std::string& remoteName, std::string& error);

    // The failure of the last call to end, in the internet numbering (interneterror.h), 0 after a success.
    int LastError() const { return lastError_; }
    // The server's last reply of the last call to end (an FTP reply with its
    // code, or an HTTP status line), line breaks kept; empty when none came.
    const std::string& LastResponse() const;

    // Collects the server's reply lines; a reply starts afresh after a final line.
    struct ResponseLog {
        std::string text;
        bool ended = true;
        void Add(const char* data, std::size_t size);
    };

private:
    // One easy handle with what its calls leave behind.
    struct Channel;
    // A GET started beside the other calls.
    struct Started;

    // Sets the options every transfer of a channel shares.
    void Prepare(Channel& channel, const char* protocols);
    // False with the failure set when a channel's handle could not be made at start.
    bool HaveHandle(const Channel& channel, std::string& error);
    // Runs one transfer of a channel to its end; the libcurl result code, also kept as LastError.
    int Perform(Channel& channel);
    // Moves every transfer of the session along until the one of `easy` has
    // ended; its libcurl result. Calls the started GET's `ended` when it ends.
    int Drive(void* easy);
    // The result of a transfer that has ended, taken out of those kept; false while it runs.
    bool TakeEnded(void* easy, int& result);
    // Marks the end of a call of a channel: its failure and replies become the session's last.
    void Ended(const Channel& channel, int code);
    // The FTP address of a file in the target's folder.
    static std::string FtpUrl(const FtpTarget& target, const std::string& remoteName);
    void PrepareFtp(const FtpTarget& target, const std::string& remoteName);
    static std::string Failure(const Channel& channel, int code);
    // The HTTPS handle of a channel set up for url, with the reply's headers captured; null when there is none.
    void* BeginHttps(Channel& channel, const std::string& url, HttpReply& reply, std::string& error);
    // Reads the end of a request into the reply; true when a response came.
    bool ReplyOf(Channel& channel, int code, HttpReply& reply, std::string& error);

    SessionOptions options_;
    // One channel per protocol, so that each keeps its own connections warm.
    void* multi_ = nullptr; // drives all of them and holds their connections
    std::unique_ptr<Channel> https_, http_, ftp_;
    std::unique_ptr<Started> started_;
    // Transfers that ended while the session waited on another one.
    std::vector<std::pair<void*, int>> endedTransfers_;
    int lastError_ = 0;
    const Channel* last_ = nullptr;
};

} // namespace platform::net
