#pragma once
// Result codes of control calls. They keep the numbers that containers and
// registration tools have always printed, so that a failure reads the same
// wherever it is reported. Bit 31 set means failure.
#include <cstdint>

namespace platform::control {

using HResult = uint32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1; // succeeded, and the answer is "no"

inline constexpr HResult kNotImplemented = 0x80004001;
inline constexpr HResult kFail = 0x80004005;
inline constexpr HResult kOutOfMemory = 0x8007000E;
inline constexpr HResult kInvalidArg = 0x80070057;

// Dispatch errors: the caller named a member or passed arguments the control
// does not take. Never a crash, always one of these.
inline constexpr HResult kMemberNotFound = 0x80020003; // unknown id, or a kind the member lacks
inline constexpr HResult kTypeMismatch = 0x80020005;   // an argument of the wrong kind
inline constexpr HResult kUnknownName = 0x80020006;    // no member of that name
inline constexpr HResult kOverflow = 0x8002000A;       // a number too large for the parameter
inline constexpr HResult kBadParamCount = 0x8002000E;  // too many or too few arguments
inline constexpr HResult kSetNotSupported = 0x800A017C; // writing a read-only property

// Finding and creating a control.
inline constexpr HResult kClassNotAvailable = 0x80040111; // the library does not make that class
inline constexpr HResult kClassNotRegistered = 0x80040154;
inline constexpr HResult kBadClassString = 0x800401F3; // neither a class id nor a registered ProgID
inline constexpr HResult kLibraryNotFound = 0x800401F8;
inline constexpr HResult kErrorInLibrary = 0x800401F9; // loaded, but without the factory entry

// Self-registration: the store refused the type library's keys, or a class's.
inline constexpr HResult kSelfRegTypeLib = 0x80040200;
inline constexpr HResult kSelfRegClass = 0x80040201;

inline constexpr bool Succeeded(HResult result) { return (result & 0x80000000u) == 0; }

} // namespace platform::control
