#pragma once
// A dialler for tests: installed, with the phone book, active entries, dial outcome and
// hang-up delay the test sets, counting what it was asked.
#include "platform/dialup/dialler.h"

namespace zvtest {

class FakeDialler final : public platform::dialup::Dialler {
public:
    FakeDialler() { platform::dialup::SetDialler(this); }
    ~FakeDialler() override { platform::dialup::SetDialler(nullptr); }
    FakeDialler(const FakeDialler&) = delete;
    FakeDialler& operator=(const FakeDialler&) = delete;

    bool IsInstalled() override { return installed; }
    int PhoneBookEntries(std::vector<std::string>& entries) override
    {
        entries = phoneBookError == 0 ? phoneBook : std::vector<std::string>{};
        return phoneBookError;
    }
    int ActiveEntries(std::vector<std::string>& entries) override
    {
        entries = active;
        return listError;
    }
    int Dial(const std::string& entry, const std::string& user, const std::string& password,
             platform::dialup::Handle& handle) override
    {
        ++dials;
        dialledEntry = entry;
        dialledUser = user;
        dialledPassword = password;
        handle = (dialResult == 0 || halfMade) ? kHandle : platform::dialup::kNoHandle;
        connected = handle != platform::dialup::kNoHandle;
        return dialResult;
    }
    int ConnectStatus(platform::dialup::Handle handle) override
    {
        ++statusPolls;
        if (!connected || handle != kHandle)
            return platform::dialup::kInvalidHandle;
        if (!hungUp)
            return dialResult;
        if (lingerPolls == 0) {
            connected = false;
            return platform::dialup::kInvalidHandle;
        }
        if (lingerPolls > 0)
            --lingerPolls;
        return 0;
    }
    int HangUp(platform::dialup::Handle handle) override
    {
        ++hangUps;
        hungUp = handle == kHandle;
        return 0;
    }
    std::string ErrorText(int code) override { return platform::dialup::StandardErrorText(code); }

    static constexpr platform::dialup::Handle kHandle = 7;

    // What the test sets.
    bool installed = true;
    std::vector<std::string> phoneBook;
    int phoneBookError = 0;
    std::vector<std::string> active;
    int listError = 0;
    int dialResult = 0;
    bool halfMade = false; // a failed dial still hands out a handle
    int lingerPolls = 0;   // status polls that still see the line after a hang-up; -1: forever

    // What the fake saw.
    int dials = 0;
    int hangUps = 0;
    int statusPolls = 0;
    bool connected = false;
    bool hungUp = false;
    std::string dialledEntry, dialledUser, dialledPassword;
};

} // namespace zvtest
