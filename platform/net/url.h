#pragma once
// Internet addresses taken apart, by libcurl's own parser so that what we
// check is what the transfer will use.
#include <string>

namespace platform::net {

struct Url {
    std::string scheme; // lower case: "https", "ftp", ...
    std::string host;
    int port = 0;       // the scheme's default when the address names none
    std::string path;   // "/" when the address has none; the query is kept apart
    std::string query;  // without the '?'
};

// True when text is an absolute address with a scheme and a host.
bool ParseUrl(const std::string& text, Url& url);

// text with every byte but the unreserved ones (letters, digits, "-._~") and
// those in alsoSafe written as %XX, so that no character of it can change
// the address it is put into.
std::string PercentEncode(const std::string& text, const char* alsoSafe = "");

} // namespace platform::net
