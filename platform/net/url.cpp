/*
 * Splits addresses with libcurl's URL parser and escapes text for use in them. ParseUrl reads each
 * part through Part and succeeds only with a scheme and a host; PercentEncode works byte by byte
 * without libcurl.
 */
#include "url.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform::net {

namespace {
// One part of a parsed address; empty when absent.
std::string Part(CURLU* handle, CURLUPart part, unsigned flags = 0)
{
    // libcurl allocates the text, so it is copied and then released with curl_free.
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || !text)
        return {};
    std::string value = text;
    curl_free(text);
    return value;
}
} // namespace

bool ParseUrl(const std::string& text, Url& url)
{
    CURLU* handle = curl_url();
    if (!handle)
        return false;
    // Any scheme parses, so that callers can refuse the wrong one with their own message.
    bool ok = curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (ok) {
        url.scheme = Part(handle, CURLUPART_SCHEME);
        for (char& c : url.scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        url.host = Part(handle, CURLUPART_HOST);
        // A scheme without a known default port gives an empty text here, which atoi turns into 0.
        url.port = std::atoi(Part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
        url.path = Part(handle, CURLUPART_PATH);
        if (url.path.empty())
            url.path.push_back('/');
        url.query = Part(handle, CURLUPART_QUERY);
        // When this check fails, url has already been overwritten; after a failed parse it is
        // untouched.
        ok = !url.scheme.empty() && !url.host.empty();
    }
    curl_url_cleanup(handle);
    return ok;
}

std::string PercentEncode(const std::string& text, const char* alsoSafe)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // strchr also finds the terminating zero, so without the test of c a zero byte would pass
        // unescaped.
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || (c && std::strchr(alsoSafe, c));
        if (safe) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half comes first: byte 0xE9 gives hex[14] and hex[9], so "%E9".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace platform::net
