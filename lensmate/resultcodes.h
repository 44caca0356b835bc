#pragma once
// Results of the camera's operations, as the control hands them to its
// container (16-bit). Kit codes other than these pass through unchanged.
namespace lensmate {

inline constexpr int kOk = 0;
inline constexpr int kOutOfMemory = 2;       // transfer block or file object
inline constexpr int kShortWrite = 3;        // the memory file took fewer bytes than the thumbnail has
inline constexpr int kNotSupported = 4;      // also a kit code that ends the connection
inline constexpr int kNoFreeMemory = 5;      // not enough room on the camera's card for an upload
inline constexpr int kNotConnected = 6;      // also a kit code that ends the connection
inline constexpr int kShortRead = 7;         // the caller's file gave fewer bytes than its size
inline constexpr int kLinkLost = 10;         // ends the connection
inline constexpr int kWriteFailed = 12;      // ends the connection
inline constexpr int kTreatedAsSuccess = 15; // for the maker query and the protect flag
inline constexpr int kStopped = 19;          // the transfer was cancelled
inline constexpr int kNoCard = 251;
inline constexpr int kBatteryLow = 252;
inline constexpr int kNotKestrin = 253;
inline constexpr int kBusy = 254;
inline constexpr int kNoFileNames = 255;

// Kit codes after which the camera is no longer connected.
inline constexpr bool EndsConnection(int code)
{
    return code == kNotSupported || code == kNotConnected || code == kLinkLost || code == kWriteFailed;
}

} // namespace lensmate
