/*
 * Supplies the fallback dialler, the pointer that can replace it, and the standard error texts.
 * CurrentDialler consults the pointer on each call, so a change made by SetDialler shows at the
 * next call, though references obtained earlier still name the old dialler.
 */
#include "dialler.h"

namespace platform::dialup {

namespace {
class NotInstalled final : public Dialler {
public:
    bool IsInstalled() override { return false; }
    int PhoneBookEntries(std::vector<std::string>& entries) override
    {
        entries.clear();
        return kNotInstalled;
    }
    int ActiveEntries(std::vector<std::string>& entries) override
    {
        entries.clear();
        return kNotInstalled;
    }
    int Dial(const std::string&, const std::string&, const std::string&, Handle& handle) override
    {
        handle = kNoHandle;
        return kNotInstalled;
    }
    // Dial here yields only kNoHandle, so no handle can name a standing connection.
    int ConnectStatus(Handle) override { return kInvalidHandle; }
    int HangUp(Handle) override { return kInvalidHandle; }
    std::string ErrorText(int code) override { return StandardErrorText(code); }
};

NotInstalled notInstalled;
Dialler* current = nullptr;
} // namespace

std::string StandardErrorText(int code)
{
    switch (code) {
    case kInvalidHandle: return "The connection no longer exists.";
    case kNotInstalled: return "Dial-up networking is not installed.";
    case kLineBusy: return "The line is busy.";
    case kNoAnswer: return "The remote computer did not respond.";
    // Other codes still show their number: 5 gives "Dial-up error 5."
    default: return "Dial-up error " + std::to_string(code) + ".";
    }
}

Dialler& CurrentDialler() { return current ? *current : notInstalled; }

// Only the pointer is kept, so the dialler must outlive its use here.
void SetDialler(Dialler* dialler) { current = dialler; }

} // namespace platform::dialup
