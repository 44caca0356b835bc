/*
 * Turns libcurl results into Windows-style internet error codes, and those codes into names and
 * texts. InternetErrorOfCurl is a many-to-one switch, so the exact curl cause cannot be recovered
 * from its result. InternetErrorName and InternetErrorText share one constant table, searched by
 * Find. The text function also covers success and lack of memory, which it handles after the
 * table. There is no changing state, so calls may come in any order and from several threads.
 */
#include "interneterror.h"

#include <curl/curl.h>

#include <algorithm>
#include <iterator>

namespace platform::net {

namespace {

// The name and text point to string literals, so pointers handed out from an entry stay valid for
// the whole run and must not be freed.
struct Entry {
    int code;
    const char* name;
    const char* text;
};

// Sorted by code.
const Entry kEntries[] = {
    {12001, "ERROR_INTERNET_OUT_OF_HANDLES", "No more internet handles could be made"},
    {12002, "ERROR_INTERNET_TIMEOUT", "The operation timed out"},
    {12003, "ERROR_INTERNET_EXTENDED_ERROR", "The server returned an extended error"},
    {12004, "ERROR_INTERNET_INTERNAL_ERROR", "An internal error occurred"},
    {12005, "ERROR_INTERNET_INVALID_URL", "The URL is invalid"},
    {12006, "ERROR_INTERNET_UNRECOGNIZED_SCHEME", "The URL scheme could not be recognized or is not supported"},
    {12007, "ERROR_INTERNET_NAME_NOT_RESOLVED", "The server name could not be resolved"},
    {12008, "ERROR_INTERNET_PROTOCOL_NOT_FOUND", "A protocol with the required capabilities was not found"},
    {12009, "ERROR_INTERNET_INVALID_OPTION", "The option is invalid"},
    {12010, "ERROR_INTERNET_BAD_OPTION_LENGTH", "The length of the option is incorrect for its type"},
    {12011, "ERROR_INTERNET_OPTION_NOT_SETTABLE", "The option cannot be set, only queried"},
    {12012, "ERROR_INTERNET_SHUTDOWN", "Internet support is being shut down"},
    {12013, "ERROR_INTERNET_INCORRECT_USER_NAME", "The user name is incorrect"},
    {12014, "ERROR_INTERNET_INCORRECT_PASSWORD", "The password is incorrect"},
    {12015, "ERROR_INTERNET_LOGIN_FAILURE", "The login request was refused"},
    {12016, "ERROR_INTERNET_INVALID_OPERATION", "The requested operation is invalid"},
    {12017, "ERROR_INTERNET_OPERATION_CANCELLED", "The operation was cancelled"},
    {12018, "ERROR_INTERNET_INCORRECT_HANDLE_TYPE", "The handle is of the wrong type for this operation"},
    {12019, "ERROR_INTERNET_INCORRECT_HANDLE_STATE", "The handle is in the wrong state for this operation"},
    {12020, "ERROR_INTERNET_NOT_PROXY_REQUEST", "The request cannot be made through a proxy"},
    {12021, "ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND", "A required setting could not be found"},
    {12022, "ERROR_INTERNET_BAD_REGISTRY_PARAMETER", "A required setting has a wrong value"},
    {12023, "ERROR_INTERNET_NO_DIRECT_ACCESS", "Direct network access cannot be made"},
    {12024, "ERROR_INTERNET_NO_CONTEXT", "No context value was given for an asynchronous request"},
    {12025, "ERROR_INTERNET_NO_CALLBACK", "No status callback was given for an asynchronous request"},
    {12026, "ERROR_INTERNET_REQUEST_PENDING", "The request is still pending"},
    {12027, "ERROR_INTERNET_INCORRECT_FORMAT", "The format of the request is invalid"},
    {12028, "ERROR_INTERNET_ITEM_NOT_FOUND", "The requested item could not be found"},
    {12029, "ERROR_INTERNET_CANNOT_CONNECT", "A connection with the server could not be established"},
    {12030, "ERROR_INTERNET_CONNECTION_ABORTED", "The connection with the server was ended abnormally"},
    {12031, "ERROR_INTERNET_CONNECTION_RESET", "The connection with the server was reset"},
    {12032, "ERROR_INTERNET_FORCE_RETRY", "The request must be made again"},
    {12033, "ERROR_INTERNET_INVALID_PROXY_REQUEST", "The request to the proxy was invalid"},
    {12034, "ERROR_INTERNET_NEED_UI", "A user interface or other blocking operation was requested"},
    {12036, "ERROR_INTERNET_HANDLE_EXISTS", "The request failed because the handle already exists"},
    {12037, "ERROR_INTERNET_SEC_CERT_DATE_INVALID", "The date in the certificate is invalid or has expired"},
    {12038, "ERROR_INTERNET_SEC_CERT_CN_INVALID", "The host name in the certificate is invalid or does not match"},
    {12039, "ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR", "The request was redirected from a plain to a secure address"},
    {12040, "ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR", "The request was redirected from a secure to a plain address"},
    {12041, "ERROR_INTERNET_MIXED_SECURITY", "The content is not entirely secure"},
    {12042, "ERROR_INTERNET_CHG_POST_IS_NON_SECURE", "Data would be posted over a connection that is not secure"},
    {12043, "ERROR_INTERNET_POST_IS_NON_SECURE", "Data would be posted over a connection that is not secure"},
    {12044, "ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED", "The server requests a client certificate"},
    {12045, "ERROR_INTERNET_INVALID_CA", "The certificate authority is not trusted"},
    {12046, "ERROR_INTERNET_CLIENT_AUTH_NOT_SETUP", "Client authorization is not set up on this computer"},
    {12047, "ERROR_INTERNET_ASYNC_THREAD_FAILED", "The worker thread could not be started"},
    {12048, "ERROR_INTERNET_REDIRECT_SCHEME_CHANGE", "The redirection changes the scheme of the address"},
    {12110, "ERROR_FTP_TRANSFER_IN_PROGRESS", "A file transfer is already in progress on this connection"},
    {12111, "ERROR_FTP_DROPPED", "The FTP operation was not completed because the session was ended"},
    {12130, "ERROR_GOPHER_PROTOCOL_ERROR", "An error was detected while parsing gopher data"},
    {12131, "ERROR_GOPHER_NOT_FILE", "The request must be made for a file locator"},
    {12132, "ERROR_GOPHER_DATA_ERROR", "An error was detected while receiving gopher data"},
    {12133, "ERROR_GOPHER_END_OF_DATA", "The end of the gopher data has been reached"},
    {12134, "ERROR_GOPHER_INVALID_LOCATOR", "The gopher locator is invalid"},
    {12135, "ERROR_GOPHER_INCORRECT_LOCATOR_TYPE", "The type of the gopher locator is incorrect for this operation"},
    {12136, "ERROR_GOPHER_NOT_GOPHER_PLUS", "The request must be made to a gopher plus server"},
    {12137, "ERROR_GOPHER_ATTRIBUTE_NOT_FOUND", "The gopher attribute could not be found"},
    {12138, "ERROR_GOPHER_UNKNOWN_LOCATOR", "The gopher locator type is unknown"},
    {12150, "ERROR_HTTP_HEADER_NOT_FOUND", "The requested header could not be found"},
    {12151, "ERROR_HTTP_DOWNLEVEL_SERVER", "The server did not return any headers"},
    {12152, "ERROR_HTTP_INVALID_SERVER_RESPONSE", "The server response could not be parsed"},
    {12153, "ERROR_HTTP_INVALID_HEADER", "The supplied header is invalid"},
    {12154, "ERROR_HTTP_INVALID_QUERY_REQUEST", "The request for header information is invalid"},
    {12155, "ERROR_HTTP_HEADER_ALREADY_EXISTS", "The header could not be added because it already exists"},
    {12156, "ERROR_HTTP_REDIRECT_FAILED", "The redirection failed"},
    {12157, "ERROR_INTERNET_SECURITY_CHANNEL_ERROR", "The secure channel could not be set up"},
    {12158, "ERROR_INTERNET_UNABLE_TO_CACHE_FILE", "The file could not be written to the cache"},
    {12159, "ERROR_INTERNET_TCPIP_NOT_INSTALLED", "The network protocols are not set up on this computer"},
    {12160, "ERROR_HTTP_NOT_REDIRECTED", "The request was not redirected"},
};

// A binary search, which works only while kEntries stays in ascending order of code; a new entry
// must go in its numeric place, or it and others may no longer be found. Gaps are normal: 12035
// has no entry, so the search stops at 12036, the codes differ, and the answer is null.
const Entry* Find(int code)
{
    auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), code,
                               [](const Entry& e, int c) { return e.code < c; });
    // The end test must come first: a code above the last entry, such as 12161, yields the end of
    // the table, which must not be read.
    return it != std::end(kEntries) && it->code == code ? it : nullptr;
}

} // namespace

int InternetErrorOfCurl(int curlCode)
{
    switch (static_cast<CURLcode>(curlCode)) {
    // Success is 0, for which InternetErrorText has its own answer outside the table.
    case CURLE_OK:
        return 0;
    case CURLE_OPERATION_TIMEDOUT:
    // In active FTP the server connects back to the client; waiting too long for that is a
    // timeout, while a failure of that connection (CURLE_FTP_ACCEPT_FAILED) belongs to the
    // extended errors below.
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return kInternetTimeout;
    case CURLE_URL_MALFORMAT:
        return kInternetInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The table's code for an unrecognized or unsupported URL scheme.
        return 12006;
    case CURLE_COULDNT_RESOLVE_HOST:
    // A proxy whose name cannot be found gives the same code as an unknown host, so the caller
    // cannot tell which name was at fault.
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kInternetNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kInternetCannotConnect;
    // The server refused a command: its reply says why.
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_WEIRD_SERVER_REPLY: // the same code as FTP's weird reply
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    // A missing file, a full disk and a refused login all end in the same code. A caller that must
    // tell them apart needs the server's reply, not this result.
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
        return kInternetExtendedError;
    // Transfers that broke off once under way, including an empty answer (CURLE_GOT_NOTHING) and
    // fewer bytes than announced (CURLE_PARTIAL_FILE).
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    // These two arise on the local side, when received data cannot be stored or data to send
    // cannot be read, yet they are reported as an aborted connection too.
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        return kInternetConnectionAborted;
    // curl gives this when one of the program's callbacks asks it to stop, which is how a running
    // transfer is cancelled.
    case CURLE_ABORTED_BY_CALLBACK:
        return kInternetOperationCancelled;
    // curl has one code for a server certificate that fails its check, whatever the reason. An
    // expired date or a wrong host name is therefore reported as this too, not as 12037 or 12038.
    case CURLE_PEER_FAILED_VERIFICATION:
        return kInternetInvalidCa;
    // Failures in setting up TLS itself: the handshake, the client's own certificate, the cipher
    // choice, the file of authorities, or a required TLS level that could not be reached.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return kInternetSecurityChannelError;
    // The limit on followed redirects was reached, as happens when addresses redirect in a circle.
    case CURLE_TOO_MANY_REDIRECTS:
        return kHttpRedirectFailed;
    // A fault in the HTTP/2 framing, so what the server sent cannot be used as a response.
    case CURLE_HTTP2:
        return kHttpInvalidServerResponse;
    case CURLE_OUT_OF_MEMORY:
        return kNotEnoughMemory;
    // Takes every curl code without a case above, including those a newer libcurl may add. A new
    // mapping needs only a case of its own.
    default:
        return kInternetInternalError;
    }
}

// Null for a code outside the table, and that includes 0, so the caller must test the result
// before printing it.
const char* InternetErrorName(int code)
{
    const Entry* e = Find(code);
    return e ? e->name : nullptr;
}

// Unlike InternetErrorName, this gives a text for any number, so the result can be shown without a
// test.
const char* InternetErrorText(int code)
{
    if (const Entry* e = Find(code))
        return e->text;
    // Reached only when the table has no entry for the code. InternetErrorOfCurl can return this
    // one, so it gets a text of its own.
    if (code == kNotEnoughMemory)
        return "Not enough storage is available to process this command";
    if (code == 0)
        return "The operation completed successfully";
    // Gaps in the table end here as well, 12035 for one.
    return "An unknown error occurred";
}

} // namespace platform::net
