#pragma once
// The text a user reads when a transfer fails: a sentence of the string table
// naming the server and the cause, with the server's own refusal when it gave
// one. The network library's wording stays out of it.
#include "framework/text/gqstring.h"
#include "platform/net/url.h"

#include <string>

namespace platform::net {
class Session;
}

// The failure of the session's last call to the server at url; libraryText
// stands in only when the session recorded no failure code.
GQString TransferFailureText(const platform::net::Session& session, const platform::net::Url& url,
                             const std::string& libraryText);
