#pragma once
// The identity of Uplinker's automation object "NVQComm.Application", for the
// program that serves it and for Quelvar, its client: the session-bus name,
// object and interface, the class and interface ids under which the class is
// recorded in the settings store, and the members with their dispatch ids.
namespace nvqcomm {

inline constexpr const char* kProgId = "NVQComm.Application";
inline constexpr const char* kServiceName = "NVQComm.Application";
inline constexpr const char* kObjectPath = "/Application";
inline constexpr const char* kInterface = "NVQComm.Application";
inline constexpr const char* kClassId = "{98E6DA27-2ACF-4906-BA57-888F4DAEEBC6}";
inline constexpr const char* kInterfaceId = "{4369A7B5-95E5-4B10-987F-046A92CB54C1}";

// Dispatch ids: the members' positions.
enum DispatchId : int {
    kCheckForDrders = 1,    // property, bool, read and write
    kUploadOptionsChanged,  // ()
    kShowLog,               // () -> int, answers once the log window was closed
    kClearLog,              // () -> int
    kLog,                   // (int level, string text) -> int
    kSendAllOrders,         // () -> bool
    kSendSelectedOrders,    // (string "path|path|...") -> bool
    kIsSendingOrder,        // () -> bool
};

// The member names by dispatch id (index 0 is unused).
inline constexpr const char* kMemberNames[] = {
    "",
    "CheckForDrders",
    "UploadOptionsChanged",
    "ShowLog",
    "ClearLog",
    "Log",
    "SendAllOrders",
    "SendSelectedOrders",
    "IsSendingOrder",
};

// Where a start not caused by a client records the class (current user's hive).
inline constexpr const char* kClassKey = "Software\\Classes\\CLSID\\{98E6DA27-2ACF-4906-BA57-888F4DAEEBC6}";
inline constexpr const char* kProgIdKey = "Software\\Classes\\NVQComm.Application";

} // namespace nvqcomm
