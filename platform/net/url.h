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

} // namespace platform::net
