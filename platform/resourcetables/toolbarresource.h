#pragma once
// Tool-bar resources: each program registers its tool bars by resource id, as
// it makes its string table current, and frames load them by id.
#include <vector>

namespace platform {

struct ToolBarButton {
    unsigned command;  // 0: a separator
    const char* icon;  // a standard icon: "new", "open", "save", "print", "help", "about"; null: picture
    int picture = -1;  // the button's picture in the bitmap of the tool bar's id (a strip, 16 pixels each)
};

void RegisterToolBarResource(unsigned id, std::vector<ToolBarButton> buttons);
// The buttons of tool bar id, or null when none is registered.
const std::vector<ToolBarButton>* FindToolBarResource(unsigned id);

} // namespace platform
