#pragma once
// Menu resources: each program registers its menus by resource id, as it does
// its tool bars, and frames build their menu bars from them by id.
#include <vector>

namespace platform {

struct MenuItem {
    const char* text;  // "&Open...\tCtrl+O": the label, then the shortcut after a tab; null: a separator
    unsigned command = 0;
    std::vector<MenuItem> popup = {}; // a popup's items (command 0)
    bool disabled = false;            // greyed: shown, cannot be chosen
};

// Command ids that stand for lists rather than single items.
constexpr unsigned kMenuRecentFiles = 57616; // the recent files, one item each (57616, 57617, ...)
constexpr unsigned kMenuWindowList = 0xFF00; // the open document windows

void RegisterMenuResource(unsigned id, std::vector<MenuItem> items);
// The items of menu id, or null when none is registered.
const std::vector<MenuItem>* FindMenuResource(unsigned id);

} // namespace platform
