// The engine's connection step: use the connection that is up, insist on the
// named dial-up entry, or dial it with the stored user name and password.
#include "uploadengine.h"

#include "uploadhost.h"

#include "platform/net/link.h"
#include "platform/system/clock.h"
#include "resources/uplinkerstrings.h"

#include <strings.h>

using namespace uplinkerstrings;

namespace {
} // namespace

bool CUploadEngine::IsRemoteAccessInstalled() { return platform::dialup::CurrentDialler().IsInstalled(); }

// RunSession calls this before its first Connect, which relies on the flag. Once set, the flag
// spares further checks until FreeRasLibrary clears it.
bool CUploadEngine::LoadRasLibrary()
{
    if (!rasLoaded_ && IsRemoteAccessInstalled())
        rasLoaded_ = true;
    return rasLoaded_;
}

void CUploadEngine::FreeRasLibrary() { rasLoaded_ = false; }

bool CUploadEngine::Connect()
{
    platform::dialup::Dialler& dialler = platform::dialup::CurrentDialler();
    if (IsInternetConnected()) {
        // Any connection will do unless the mode insists on the named entry. That can be checked
        // just when dial-up is loaded; otherwise the connection is accepted as it is.
        if (dialMode_ != kNamedEntryOnly || !rasLoaded_)
            return true;
        std::vector<std::string> entries;
        if (int error = dialler.ActiveEntries(entries); error != 0) {
            GQString text;
            text.Format(kCannotListConnections, error);
            RecordLastError(2, text, 0);
            return false;
        }
        for (const std::string& entry : entries)
            if (::strcasecmp(entry.c_str(), connectionName_.CStr()) == 0)
                return true;
        RecordLastError(1, kNotRequestedConnection, 0);
        return false;
    }
    if (dialMode_ == kDirect) {
        RecordLastError(1, kDirectNotAvailable, 0);
        return false;
    }
    // Tested one by one so that both gaps reach the log when both are missing.
    if (userName_.IsEmpty())
        RecordLastError(2, kUserNameRequired, 0);
    if (password_.IsEmpty())
        RecordLastError(2, kPasswordRequired, 0);
    if (userName_.IsEmpty() || password_.IsEmpty() || !rasLoaded_)
        return false;

    // Cleared first, so that a handle found after a failed Dial is known to come from this very
    // call.
    connection_ = platform::dialup::kNoHandle;
    int error = dialler.Dial(connectionName_.CStr(), userName_.CStr(), password_.CStr(), connection_);
    if (error == 0) {
        // This flag is what makes RunSession hang up afterwards.
        dialledByUs_ = true;
        return true;
    }
    // A failed dial can leave a handle behind, and a nonzero status of that line replaces the code
    // Dial returned. It must be read before HangUp, which clears the handle.
    if (connection_ != platform::dialup::kNoHandle) {
        if (int status = dialler.ConnectStatus(connection_); status != 0)
            error = status;
    }
    GQString text;
    text.Format(kUnableToConnect, connectionName_.CStr(), dialler.ErrorText(error).c_str());
    RecordLastError(2, text, 0);
    if (connection_ != platform::dialup::kNoHandle)
        HangUp();
    Refresh();
    dialledByUs_ = false;
    return false;
}

void CUploadEngine::HangUp()
{
    platform::dialup::Dialler& dialler = platform::dialup::CurrentDialler();
    dialler.HangUp(connection_);
    // The line may linger a moment; it is waited for, but not for ever.
    for (unsigned waited = 0; waited < kHangUpWaitMs; waited += kHangUpPollMs) {
        if (dialler.ConnectStatus(connection_) == platform::dialup::kInvalidHandle)
            break;
        platform::CurrentClock().SleepMs(kHangUpPollMs);
    }
    // Both are reset even if the line is still lingering, so the next attempt starts with no
    // connection of its own.
    connection_ = platform::dialup::kNoHandle;
    dialledByUs_ = false;
}
