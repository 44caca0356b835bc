#pragma once
// Dial-up connections: the phone book's entries, those that are connected,
// dialling an entry and hanging up. The default backend answers "not installed", so the
// programs run on machines without dial-up; tests install a fake
// (platform/testing/fakedialler.h).
#include <cstdint>
#include <string>
#include <vector>

namespace platform::dialup {

using Handle = std::uintptr_t;
inline constexpr Handle kNoHandle = 0;

// Result codes of the dialler's operations (0 is success).
inline constexpr int kInvalidHandle = 6;    // the connection is gone
inline constexpr int kNotInstalled = 711;   // no dial-up service on this machine
inline constexpr int kLineBusy = 676;
inline constexpr int kNoAnswer = 678;

class Dialler {
public:
    virtual ~Dialler() = default;
    // Whether a dial-up service exists on this machine.
    virtual bool IsInstalled() = 0;
    // The entry names of the phone book, in its order; 0 or an error code.
    virtual int PhoneBookEntries(std::vector<std::string>& entries) = 0;
    // The entry names of the active dial-up connections; 0 or an error code.
    virtual int ActiveEntries(std::vector<std::string>& entries) = 0;
    // Dials an entry and waits for the outcome. 0 on success; otherwise the
    // error code, and `handle` may still name a half-made connection to hang up.
    virtual int Dial(const std::string& entry, const std::string& user, const std::string& password,
                     Handle& handle) = 0;
    // 0 while the connection stands, kInvalidHandle once it is gone, else its error code.
    virtual int ConnectStatus(Handle handle) = 0;
    // Starts ending a connection; 0 or an error code. The connection may linger a while.
    virtual int HangUp(Handle handle) = 0;
    // The text of an error code.
    virtual std::string ErrorText(int code) = 0;
};

// The standard text of an error code, for backends that have none of their own.
std::string StandardErrorText(int code);

// The dialler in use: "not installed" unless another was set.
Dialler& CurrentDialler();
// Installs a dialler (not owned); null restores the default.
void SetDialler(Dialler* dialler);

} // namespace platform::dialup
