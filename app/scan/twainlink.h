#pragma once
// The program's link to the scanner source manager: one process-wide state
// (the application's identity and window, the selected source, whether the
// manager and the source are open and the source enabled), so only one
// acquisition runs at a time. Calls go through DSM_Entry; the current
// acquisition (GQTwainAcquire) hears of transfers and reports failures.
#include "platform/twain/twain.h"

#include <string>
#include <vector>

void TwainSetAppIdentity(const TW_IDENTITY& identity, TW_HANDLE window);
// Opens the manager (true also when it was open); failure reports -2.
bool TwainOpenSourceManager();
// Only when open: clears the source flag, then closes; true when the manager is closed.
bool TwainCloseSourceManager();
bool TwainIsSourceManagerOpen();
bool TwainIsSourceOpen();
// The first source whose product name begins with name becomes the selected
// one; false (and report -3) when the list ends first.
bool TwainSelectSource(const std::string& name);
// Opens the manager, selects, closes it again; the close's result.
bool TwainSelectSourceByName(const std::string& name);
// Appends every source's product name, in the manager's order.
void TwainEnumerateSources(std::vector<std::string>& names);
// The selected identity, whose Id the acquisition sets to 0 to open it by name.
TW_IDENTITY& TwainSelectedSource();
bool TwainOpenSource();
bool TwainCloseSource();
bool TwainEnableSource();
bool TwainDisableSource();
// Disables, closes the source and closes the manager, as far as the state requires.
void TwainShutdown();
// Passes an event to the open source; true when it was the source's own.
bool TwainProcessEvent(TW_MEMREF event);
TW_UINT16 TwainSourceCall(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
// The current value into out (1, 2 or 4 bytes by the item type); the source's return code.
TW_UINT16 TwainGetCapability(TW_UINT16 capability, void* out);
TW_UINT16 TwainSetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 value);
