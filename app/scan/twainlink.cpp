/*
 * Wraps the TWAIN calls in a small state machine kept in one static LinkState: manager open, then
 * source open, then source enabled. The open, close, enable and disable functions check these
 * flags first and change them according to the return code, so callers must climb the states in
 * order and TwainShutdown walks back down. Calls for the manager go through ManagerCall, calls for
 * the selected source through TwainSourceCall. Events passed to TwainProcessEvent come back as
 * notifications to the current acquisition, and the capability functions move single values
 * through memory blocks.
 */
#include "twainlink.h"

#include "gqtwainacquire.h"

#include "platform/twain/twainsource.h"

#include <cstring>

namespace {

// The identities and the window live here because DSM_Entry is handed their addresses on call
// after call.
struct LinkState {
    TW_IDENTITY app {};
    TW_HANDLE window = nullptr;
    TW_IDENTITY source {};
    bool managerOpen = false;
    bool sourceOpen = false;
    bool enabled = false;
};

LinkState& Link()
{
    static LinkState state;
    return state;
}

TW_UINT16 ManagerCall(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // The null destination addresses the source manager itself and not a source.
    return DSM_Entry(&Link().app, nullptr, group, dat, msg, data);
}

void Report(int code)
{
    // Without a current acquisition the code is dropped, and callers learn of the failure from the
    // return value alone.
    if (GQTwainAcquire* current = GQTwainAcquire::Current())
        current->ReportError(int16_t(code));
}

// The size in bytes an item type takes in the caller's value.
std::size_t ItemBytes(TW_UINT16 type, bool fixedAllowed)
{
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
        return 4;
    case TWTY_FIX32:
        return fixedAllowed ? 4 : 0;
    default:
        return 0;
    }
}

} // namespace

void TwainSetAppIdentity(const TW_IDENTITY& identity, TW_HANDLE window)
{
    Link().app = identity;
    Link().window = window;
}

bool TwainOpenSourceManager()
{
    LinkState& s = Link();
    if (s.managerOpen)
        return true;
    if (ManagerCall(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &s.window) != TWRC_SUCCESS) {
        Report(-2);
        return false;
    }
    s.managerOpen = true;
    return true;
}

bool TwainCloseSourceManager()
{
    LinkState& s = Link();
    if (!s.managerOpen)
        return true;
    // Cleared before the call, so the source counts as closed even if the manager refuses to
    // close.
    s.sourceOpen = false;
    if (ManagerCall(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &s.window) == TWRC_SUCCESS) {
        s.managerOpen = false;
        // The Id was valid only for this manager session; the product name stays, so the source
        // can be found again by name.
        s.source.Id = 0;
    }
    return !s.managerOpen;
}

bool TwainIsSourceManagerOpen() { return Link().managerOpen; }
bool TwainIsSourceOpen() { return Link().sourceOpen; }
TW_IDENTITY& TwainSelectedSource() { return Link().source; }

bool TwainSelectSource(const std::string& name)
{
    // The manager must be open. The search fills a local identity, so a miss keeps the earlier
    // selection. Any code but success ends the loop, the end of the list included.
    TW_IDENTITY found {};
    for (TW_UINT16 msg = MSG_GETFIRST;; msg = MSG_GETNEXT) {
        if (ManagerCall(DG_CONTROL, DAT_IDENTITY, msg, &found) != TWRC_SUCCESS) {
            Report(-3);
            return false;
        }
        // Only name.size() characters are compared: "Scan" matches "Scanner A", and an empty name
        // takes the first source.
        if (std::strncmp(found.ProductName, name.c_str(), name.size()) == 0) {
            Link().source = found;
            return true;
        }
    }
}

bool TwainSelectSourceByName(const std::string& name)
{
    if (!TwainOpenSourceManager())
        return false;
    // A TWAIN product name holds at most 33 characters and a terminator, so a longer name could
    // never match. The result is not passed on; a miss shows only through the report.
    TwainSelectSource(name.substr(0, 33));
    return TwainCloseSourceManager();
}

void TwainEnumerateSources(std::vector<std::string>& names)
{
    if (!TwainOpenSourceManager())
        return;
    TW_IDENTITY found {};
    for (TW_UINT16 msg = MSG_GETFIRST; ManagerCall(DG_CONTROL, DAT_IDENTITY, msg, &found) == TWRC_SUCCESS;
         msg = MSG_GETNEXT)
        names.emplace_back(found.ProductName);
    TwainCloseSourceManager();
}

bool TwainOpenSource()
{
    LinkState& s = Link();
    if (!s.managerOpen || s.sourceOpen)
        return false;
    // The manager writes the session's Id into the identity passed here, and later source calls
    // depend on it, so this must be the stored identity and not a copy.
    s.sourceOpen = ManagerCall(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s.source) == TWRC_SUCCESS;
    return s.sourceOpen;
}

bool TwainCloseSource()
{
    LinkState& s = Link();
    if (!s.sourceOpen)
        return false;
    s.enabled = false;
    if (ManagerCall(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s.source) == TWRC_SUCCESS)
        s.sourceOpen = false;
    return !s.sourceOpen;
}

bool TwainEnableSource()
{
    LinkState& s = Link();
    if (!s.sourceOpen)
        return false;
    // Shows the source's own interface, not modal, with the program's window as parent. Any answer
    // but TWRC_SUCCESS leaves enabled false.
    TW_USERINTERFACE ui {1, 0, s.window};
    s.enabled = TwainSourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
    return s.enabled;
}

bool TwainDisableSource()
{
    LinkState& s = Link();
    if (!s.enabled)
        return false;
    TW_USERINTERFACE ui {0, 0, s.window};
    if (TwainSourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS)
        s.enabled = false;
    return !s.enabled;
}

void TwainShutdown()
{
    // The order is the reverse of opening. Each flag is read afresh, and a step that fails doesn't
    // stop the next.
    if (Link().enabled)
        TwainDisableSource();
    if (Link().sourceOpen)
        TwainCloseSource();
    if (Link().managerOpen)
        TwainCloseSourceManager();
}

bool TwainProcessEvent(TW_MEMREF event)
{
    LinkState& s = Link();
    if (!s.managerOpen || !s.sourceOpen)
        return false;
    TW_EVENT record {event, 0};
    // The return code tells whose event it was, while TWMessage tells what the source wants; the
    // two are handled separately. The code is kept before the notifications run, so nothing they
    // do can change the result.
    const TW_UINT16 rc = TwainSourceCall(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &record);
    GQTwainAcquire* current = GQTwainAcquire::Current();
    if (current && record.TWMessage == MSG_XFERREADY)
        current->OnTransferReady();
    else if (current && record.TWMessage == MSG_CLOSEDSREQ)
        current->OnCloseRequest();
    return rc == TWRC_DSEVENT;
}

TW_UINT16 TwainSourceCall(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Checks no flag, so callers must make sure the source is in a state that allows the
    // operation.
    return DSM_Entry(&Link().app, &Link().source, group, dat, msg, data);
}

TW_UINT16 TwainGetCapability(TW_UINT16 capability, void* out)
{
    // The source chooses the container type and allocates the block; after a successful call it is
    // this function's to free, on the failed lock too.
    TW_CAPABILITY cap {capability, 0, nullptr};
    TW_UINT16 rc = TwainSourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    if (rc != TWRC_SUCCESS)
        return rc;
    const std::size_t size = platform::BlockSize(cap.hContainer);
    auto* block = static_cast<const uint8_t*>(platform::BlockLock(cap.hContainer));
    if (!block) {
        platform::BlockFree(cap.hContainer);
        return TWRC_FAILURE;
    }
    // Where the container keeps the value it stands at, and whether FIX32 counts.
    TW_UINT16 type;
    std::memcpy(&type, block, 2);
    std::size_t at = 0;
    bool fixedAllowed = true;
    if (cap.ConType == TWON_ONEVALUE) {
        at = 2;
    } else if (cap.ConType == TWON_RANGE) {
        // In a range the value follows the 2-byte type and four 4-byte fields: 2 + 4 * 4 = 18.
        at = 18;
    } else if (cap.ConType == TWON_ENUMERATION && size >= 14) {
        TW_UINT32 current;
        std::memcpy(&current, block + 10, 4);
        at = 14 + std::size_t(current) * ItemBytes(type, false);
        fixedAllowed = false;
    }
    const std::size_t bytes = ItemBytes(type, fixedAllowed);
    // An unknown container, an unsupported type or a short block leaves out unchanged while the
    // return code still says success, so callers should set a default first. A 2-byte single value
    // needs a block of at least 4 bytes.
    if (at != 0 && bytes != 0 && at + bytes <= size)
        std::memcpy(out, block + at, bytes);
    platform::BlockUnlock(cap.hContainer);
    platform::BlockFree(cap.hContainer);
    return rc;
}

TW_UINT16 TwainSetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 value)
{
    TW_CAPABILITY cap {capability, TWON_ONEVALUE, platform::twain::MakeOneValue(itemType, value)};
    if (!cap.hContainer)
        return TWRC_FAILURE;
    const TW_UINT16 rc = TwainSourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    // The block stays the program's own, so it is freed whether or not the source took the value.
    platform::BlockFree(cap.hContainer);
    return rc;
}
