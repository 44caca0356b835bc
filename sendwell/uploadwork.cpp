/*
 * Obtains an upload authorisation over HTTP, then streams the file, enciphered, to an FTP server
 * and follows it with a small marker file. Run carries one UploadAuthFields from the first step to
 * the second: the reply is decoded, deciphered and split into it, and its key record then sets up
 * the cipher for the file. DoUpload gives the FTP session a callback that pulls enciphered pieces
 * and, between them, lets the observer handle events, cancel and see progress. Failures return
 * false, and those that have a text leave it in error_.
 */
#include "uploadwork.h"

#include "authkeyrecord.h"
#include "base64codec.h"
#include "encipheredchunks.h"
#include "rc5keytable.h"
#include "sendwelltexts.h"

#include "platform/files/fileio.h"
#include "platform/net/interneterror.h"
#include "platform/net/session.h"
#include "platform/net/url.h"
#include "platform/system/clock.h"
#include "resources/sendwellstrings.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace net = platform::net;
using namespace sendwellstrings;

namespace {

const char kMarker[] = "ABBADABBAD00";
// These three limits count bytes and cut the reason alone, before it is put into its message, so
// the finished text can be longer.
constexpr std::size_t kSystemTextLimit = 255;
constexpr std::size_t kTransferTextLimit = 512;
constexpr std::size_t kMessageTextLimit = 128;
constexpr std::size_t kNameWidth = 40;

std::string Cut(std::string text, std::size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

// A local file opened for reading: a regular file, or -1 with errno set.
int OpenForReading(const std::string& path, uint64_t& size)
{
    int fd = platform::OpenShared(path, platform::FileAccess::Read, false);
    if (fd < 0)
        return -1;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The error is chosen before CloseFile, which may change errno, and set again after it,
        // because DoUpload builds its message from errno. As info starts zeroed, a failed fstat is
        // not mistaken for a directory and gives EINVAL.
        int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        platform::CloseFile(fd);
        errno = error;
        return -1;
    }
    size = static_cast<uint64_t>(info.st_size);
    return fd;
}

// Splits at '|' as a tokenizer does: empty fields between separators vanish.
std::vector<std::string> Tokens(const std::string& text)
{
    // "a||b|" gives "a" and "b". A field's index therefore counts the non-empty fields before it,
    // not the separators.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('|', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The reason text of a failed FTP call, for "Unable to transfer file".
std::string Description(const net::Session& session)
{
    // For the extended error the reason is the server's own reply without its trailing line ends;
    // other codes use the text that belongs to the code.
    int code = session.LastError();
    if (code == net::kInternetExtendedError) {
        std::string reply = session.LastResponse();
        while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
            reply.pop_back();
        return reply;
    }
    return net::InternetErrorText(code);
}

// An IPv6 address such as ::1 becomes [::1], so that its colons can't be confused with the one
// before the port.
std::string Bracketed(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

} // namespace

UploadWork::UploadWork(std::string path, std::string host, std::string email, int32_t timeOut)
    : path_(std::move(path)), host_(std::move(host)), email_(std::move(email)), timeOut_(timeOut)
{
}

bool UploadWork::Run(UploadObserver& observer)
{
    error_.clear();
    UploadAuthFields fields;
    // DoUpload must not see unfilled fields, and && ensures that: ReadUploadAuthReply assigns them
    // only after the whole reply has passed its checks.
    return GetUploadAuthorization(host_, email_, fields) && DoUpload(path_, fields, email_, observer);
}

// Returns false whatever the formatting gives, so that a caller can set the text and fail in one
// return statement.
bool UploadWork::InternetFailure(const net::Session& session, const char* operation)
{
    FormatInternetError(session.LastError(), operation, session.LastResponse(), error_);
    return false;
}

bool UploadWork::GetUploadAuthorization(const std::string& host, const std::string& email, UploadAuthFields& fields)
{
    net::SessionOptions options;
    options.agent = "Uploader Client";
    net::Session session(options);
    // The host text may carry ":port"; a path or anything else after it is not used.
    net::Url url;
    if (!net::ParseUrl("http://" + host, url) || url.scheme != "http")
        return false;
    std::string address = "http://" + Bracketed(url.host) + ":" + std::to_string(url.port);
    std::string body;
    if (!RequestAuthorization(session, address, email, body))
        return false;
    return ReadUploadAuthReply(body, AuthKeyRecord(), fields);
}

bool UploadWork::RequestAuthorization(net::Session& session, const std::string& address, const std::string& email,
                                      std::string& body)
{
    // The reply can only be read with the built-in record; without it asking is pointless.
    std::vector<uint8_t> builtIn = AuthKeyRecord();
    CRC5KeyTable table;
    if (!table.Import(builtIn.data(), builtIn.size()))
        return false;
    std::string object = "/scripts/UpAuth.dll?GetAuth?P1=" + EncodeQueryText(email);
    net::HttpReply reply;
    std::string error;
    if (!session.HttpGet(address + object, reply, error))
        return InternetFailure(session, "HttpSend");
    // A body that broke off counts as a read failure, so the parser is not given half a reply.
    if (!reply.complete)
        return InternetFailure(session, "InternetReadFile");
    body = std::move(reply.body);
    return true;
}

bool ReadUploadAuthReply(const std::string& body, const std::vector<uint8_t>& builtInRecord, UploadAuthFields& fields)
{
    std::size_t first = body.find(kMarker);
    if (first == std::string::npos)
        return false;
    // The second search starts behind the first marker, or it would find that one again. Text
    // before the first marker and after the second is ignored.
    std::size_t start = first + std::strlen(kMarker);
    std::size_t second = body.find(kMarker, start);
    if (second == std::string::npos)
        return false;
    CRC5KeyTable table;
    if (!table.Import(builtInRecord.data(), builtInRecord.size()))
        return false;
    std::string_view payload(body.data() + start, second - start);
    // The decode buffer as the service's replies were always read: 3/4 of the
    // payload, rounded up to the next multiple of 4, doubled; and a NUL after the bytes.
    std::size_t quarter = 3 * payload.size() / 4;
    // A payload of 100 characters gives a quarter of 75, which becomes 76 and then a room of 152;
    // plain has 153 bytes, the last one left zero.
    std::size_t room = 2 * (quarter / 4 + 1) * 4;
    std::vector<uint8_t> plain(room + 1);
    std::size_t n = Base64Codec::Decode(payload, plain.data(), room);
    // Decrypt takes a count of 8-byte blocks. With n = 75 it deciphers 9 blocks, 72 bytes, and the
    // last 3 bytes stay as decoded. The text then ends at the first NUL or after n bytes,
    // whichever comes first.
    table.Decrypt(plain.data(), n / 8);
    std::vector<std::string> parts = Tokens(std::string(reinterpret_cast<const char*>(plain.data()), strnlen(
        reinterpret_cast<const char*>(plain.data()), n)));
    // Further fields after the seventh are ignored.
    if (parts.size() < 7)
        return false;
    // The key record is base64 once more inside the deciphered text. DecodedSize provides the
    // room, and the count that Decode returns trims the record to its real length before it is
    // checked.
    std::vector<uint8_t> record(Base64Codec::DecodedSize(parts[6].size()));
    record.resize(Base64Codec::Decode(parts[6], record.data(), record.size()));
    if (!CRC5KeyTable::CheckRecord(record.data(), record.size()))
        return false;
    fields = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], std::move(record)};
    return true;
}

bool UploadWork::DoUpload(const std::string& path, const UploadAuthFields& fields, const std::string& email,
                          UploadObserver& observer)
{
    uint64_t length = 0;
    int fd = OpenForReading(path, length);
    if (fd < 0) {
        error_ = SendwellFormat(kCantOpen, path, Cut(platform::OsErrorText(errno), kSystemTextLimit));
        return false;
    }
    // Closes the file on every return below. It is declared before chunks and so destroyed after
    // it, which keeps fd open for as long as chunks exists; the same order keeps table alive.
    struct Closer {
        int fd;
        ~Closer() { platform::CloseFile(fd); }
    } closer{fd};

    net::Url url;
    if (!net::ParseUrl("ftp://" + fields.ftpHost, url) || url.scheme != "ftp") {
        error_ = SendwellString(kParseUrlFailed);
        return false;
    }
    net::Session session(FtpSessionOptions(timeOut_));
    net::FtpTarget target{url.host, url.port, fields.directory, fields.user, fields.password, false};

    CRC5KeyTable table;
    if (!table.Import(fields.keyRecord.data(), fields.keyRecord.size())) {
        error_ = SendwellString(kNoKey);
        return false;
    }

    std::time_t startTime = platform::CurrentClock().Now();
    observer.ShowProgress(0, 0);
    EncipheredChunks chunks(fd, table, kPieceBytes, kAheadPieces);
    const uint8_t* piece = nullptr;
    std::size_t pieceSize = 0, handedOut = 0;
    uint64_t sent = 0;
    int shown = 0;
    bool cancelled = false;
    auto source = [&](char* buffer, std::size_t room) -> long {
        // Both counters start at 0, so the first call fetches a piece. Later calls fetch one only
        // when the previous piece has been handed out completely.
        if (handedOut == pieceSize) {
            if (!chunks.Next(piece, pieceSize))
                return net::kFail;
            // An empty piece marks the end of the file. An empty file ends here on the first call,
            // before the division by length.
            if (pieceSize == 0)
                return 0;
            observer.PumpEvents();
            if (observer.IsCancelled()) {
                cancelled = true;
                return net::kCancel;
            }
            handedOut = 0;
            sent += pieceSize;
            // The piece counts as sent when its first bytes are handed out. For a file of
            // 1,000,000 bytes the first 65,536 give 6 percent; if 3 seconds have passed, the time
            // left is 3 / 6 * 94 = 47 seconds. In a large file many pieces leave the percent
            // unchanged and report nothing.
            int percent = static_cast<int>(sent * 100 / length);
            if (percent > shown) {
                long elapsed = static_cast<long>(platform::CurrentClock().Now() - startTime);
                long left = percent >= 1 && percent <= 99
                                ? static_cast<long>(static_cast<double>(elapsed) / percent * (100 - percent))
                                : 0;
                observer.ShowProgress(percent, left);
                shown = percent;
            }
        }
        // The buffer may be smaller than a piece: with a room of 16,384 bytes a full piece goes
        // out in four calls, and handedOut remembers the position between them.
        std::size_t n = std::min(room, pieceSize - handedOut);
        std::memcpy(buffer, piece + handedOut, n);
        handedOut += n;
        return static_cast<long>(n);
    };
    std::string failure;
    std::string upload = fields.baseName + ".ztu";
    net::FtpOutcome outcome = session.FtpStore(target, upload, length, source, failure);
    // The flag is tested as well, so a cancel by the user is reported as such even if the session
    // ends with another outcome.
    if (outcome == net::FtpOutcome::Cancelled || cancelled) {
        // Nothing of a cancelled upload stays on the server.
        session.FtpDelete(target, upload, failure);
        error_ = SendwellString(kAborted);
        return false;
    }
    // Used for both stores. It reads the session's last error and reply, so it has to run before
    // the session is used for anything else.
    auto transferFailed = [&] {
        error_ = SendwellFormat(kTransferFailed, Cut(Description(session), kTransferTextLimit));
        if (session.LastError() == net::kInternetTimeout)
            error_ += SendwellString(kTimedOut);
        return false;
    };
    if (outcome != net::FtpOutcome::Stored)
        return transferFailed();
    // The marker goes out only after the file has been stored, so a ".dun" on the server means
    // that its ".ztu" was stored before it.
    std::string marker = path + ":" + email;
    std::size_t offset = 0;
    auto markerSource = [&](char* buffer, std::size_t room) -> long {
        std::size_t n = std::min(room, marker.size() - offset);
        std::memcpy(buffer, marker.data() + offset, n);
        offset += n;
        return static_cast<long>(n);
    };
    if (session.FtpStore(target, fields.baseName + ".dun", marker.size(), markerSource, failure) !=
        net::FtpOutcome::Stored)
        return transferFailed();
    return true;
}

std::string EncodeQueryText(const std::string& text) { return net::PercentEncode(text, "@"); }

bool FormatInternetError(int code, const char* operation, const std::string& serverReply, std::string& text)
{
    std::string start = SendwellFormat(kErrorWithCode, operation, code);
    // This text with the bare number remains for a code from 12000 to 12171 that has no name.
    text = start;
    if (code == net::kInternetExtendedError) {
        // An empty reply leaves the start text.
        text = start + serverReply;
        return true;
    }
    // The extended error, 12003, lies inside this range, which is why it is handled first. Codes
    // outside the range are described by text, those inside by name.
    if (code < 12000 || code > 12171) {
        text = SendwellFormat(kErrorWithText, operation, Cut(net::InternetErrorText(code), kMessageTextLimit));
        return true;
    }
    if (const char* name = net::InternetErrorName(code)) {
        std::string padded = name;
        if (padded.size() < kNameWidth)
            padded.resize(kNameWidth, ' ');
        text = SendwellFormat(kErrorWithText, operation, padded);
    }
    return true;
}

net::SessionOptions FtpSessionOptions(int32_t timeOut)
{
    net::SessionOptions options;
    options.agent = "Uploader Demo App";
    // A request's default of -1 does not pass this test, so an unset TimeOut leaves the options'
    // own waits in place.
    if (timeOut > 0) {
        options.connectTimeoutSeconds = timeOut;
        options.replyTimeoutSeconds = timeOut;
        options.stallSeconds = timeOut;
    }
    return options;
}
