/*
 * Turns the session's last failure into one sentence. A recorded code yields the server's address
 * and the cause, plus the server's refusal line if its last response ended in one. Without a code
 * the library's text is used, or a general message when that is empty too.
 */
#include "transferfailure.h"

#include "platform/net/interneterror.h"
#include "platform/net/session.h"
#include "resources/uplinkerstrings.h"

#include <cctype>

using namespace uplinkerstrings;

namespace {

// The last line of a server's reply when it is a refusal (an FTP reply of the
// 4xx or 5xx kind), at most 200 characters; empty otherwise.
std::string RefusalOf(const std::string& response)
{
    std::size_t end = response.find_last_not_of("\r\n ");
    if (end == std::string::npos)
        return {};
    // For "150 Opening\r\n550 Denied\r\n", end is the final d and the search back from it stops at
    // the inner line feed, leaving "550 Denied".
    std::size_t start = response.find_last_of("\r\n", end);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = response.substr(start, end + 1 - start);
    // The length test must come first, as it guards the two index reads behind it.
    if (line.size() < 3 || (line[0] != '4' && line[0] != '5') || !std::isdigit(static_cast<unsigned char>(line[1])))
        return {};
    return line.substr(0, 200);
}

} // namespace

GQString TransferFailureText(const platform::net::Session& session, const platform::net::Url& url,
                             const std::string& libraryText)
{
    GQString text;
    int code = session.LastError();
    if (code == 0) {
        if (libraryText.empty())
            text.LoadString(kInternetError);
        else
            text = libraryText.substr(0, 1024).c_str();
        return text;
    }
    std::string server = url.host + ":" + std::to_string(url.port);
    std::string reply = RefusalOf(session.LastResponse());
    if (reply.empty())
        text.Format(kTransferFailed, server.c_str(), platform::net::InternetErrorText(code));
    else
        text.Format(kTransferRefused, server.c_str(), platform::net::InternetErrorText(code), reply.c_str());
    return text;
}
