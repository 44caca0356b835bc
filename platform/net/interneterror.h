#pragma once
// Failure codes in the numbering that internet callers have always shown
// (12002 time-out, 12003 the server said no, ...), with libcurl's failures
// mapped onto them, the constant name of each code and one text each.
namespace platform::net {

inline constexpr int kInternetTimeout = 12002;
inline constexpr int kInternetInternalError = 12004;
inline constexpr int kInternetInvalidUrl = 12005;
inline constexpr int kInternetNameNotResolved = 12007;
inline constexpr int kInternetLoginFailure = 12015;
inline constexpr int kInternetOperationCancelled = 12017;
inline constexpr int kInternetCannotConnect = 12029;
inline constexpr int kInternetConnectionAborted = 12030;
inline constexpr int kInternetConnectionReset = 12031;
inline constexpr int kInternetInvalidCa = 12045;
inline constexpr int kHttpInvalidServerResponse = 12152;
inline constexpr int kHttpRedirectFailed = 12156;
inline constexpr int kInternetSecurityChannelError = 12157;
// The server answered with a refusal: its last reply tells why
// (Session::LastResponse).
inline constexpr int kInternetExtendedError = 12003;
// Below the internet range: the system's own code for memory.
inline constexpr int kNotEnoughMemory = 8;

// The code for a libcurl result (a CURLcode value); 0 for success.
int InternetErrorOfCurl(int curlCode);

// The constant name of one of the 69 named codes (12001-12034, 12036-12048,
// 12110, 12111, 12130-12138, 12150-12160), e.g. "ERROR_INTERNET_TIMEOUT";
// null for any other code.
const char* InternetErrorName(int code);

// A description of the code for users; never null.
const char* InternetErrorText(int code);

} // namespace platform::net
