#pragma once
// The work of one UploadFile, without any window: ask the service for an
// upload authorisation over plain HTTP, then send the file by FTP enciphered
// with the key record the authorisation carries, and leave a marker file
// beside it. The upload window (uploaddlg.h) drives it and shows its
// progress; failures end as one error text, which becomes LastError.
#include "uploadrun.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {
class Session;
struct SessionOptions;
} // namespace platform::net

// The seven fields of the service's authorisation reply.
struct UploadAuthFields {
    std::string unused;
    std::string baseName;  // of the remote upload
    std::string ftpHost;   // host, optionally ":port"
    std::string directory; // remote folder
    std::string user;
    std::string password;
    std::vector<uint8_t> keyRecord; // enciphers the file
};

class UploadWork {
public:
    // Pieces sent between two looks at the window; every piece but the last
    // is a multiple of the cipher's 8-byte block.
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    // How many pieces the file is read and enciphered ahead of the sender.
    static constexpr std::size_t kAheadPieces = 8;

    // timeOut: the control's TimeOut in seconds; 0 or less keeps the default waits.
    UploadWork(std::string path, std::string host, std::string email, int32_t timeOut);

    // The authorisation, then the transfer. True on success; false with ErrorText.
    bool Run(UploadObserver& observer);

    bool GetUploadAuthorization(const std::string& host, const std::string& email, UploadAuthFields& fields);
    bool RequestAuthorization(platform::net::Session& session, const std::string& address, const std::string& email,
                              std::string& body);
    bool DoUpload(const std::string& path, const UploadAuthFields& fields, const std::string& email,
                  UploadObserver& observer);

    // The text of the failure; empty after a success, and after the failures
    // that leave no text (a reply that is not an authorisation, say).
    const std::string& ErrorText() const { return error_; }

private:
    // error_ from a failed internet call of `operation`; false.
    bool InternetFailure(const platform::net::Session& session, const char* operation);

    std::string path_, host_, email_;
    int32_t timeOut_;
    std::string error_;
};

// Reads the reply body: the payload between two "ABBADABBAD00" markers,
// base64, deciphered with the built-in record on its whole 8-byte blocks, split
// at '|' into seven fields whose last is a sound key record. False when any
// of that fails.
bool ReadUploadAuthReply(const std::string& body, const std::vector<uint8_t>& builtInRecord, UploadAuthFields& fields);

// The request's query text for an e-mail: everything but unreserved
// characters and '@' percent-encoded, so that no character can change the request.
std::string EncodeQueryText(const std::string& text);

// The error text of an internet failure: "<operation> error <code>\n" with
// the server's reply for 12003 or the code's name (padded to 40) or text
// instead of the number. False when the server's reply could not be had.
bool FormatInternetError(int code, const char* operation, const std::string& serverReply, std::string& text);

// The FTP session's options for a TimeOut: above 0 it limits the connection,
// each reply and a stalled transfer to that many seconds.
platform::net::SessionOptions FtpSessionOptions(int32_t timeOut);
