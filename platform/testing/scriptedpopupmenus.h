#pragma once
// A popup-menu presenter for tests: answers from a script (0, dismissed, when
// it runs out) and keeps which menus were asked for and what they held.
#include "platform/ui/popupmenu.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace zvtest {

class ScriptedPopupMenus final : public platform::PopupMenuPresenter {
public:
    ScriptedPopupMenus() { before_ = platform::SetPopupMenuPresenter(this); }
    ~ScriptedPopupMenus() override { platform::SetPopupMenuPresenter(before_); }
    ScriptedPopupMenus(const ScriptedPopupMenus&) = delete;
    ScriptedPopupMenus& operator=(const ScriptedPopupMenus&) = delete;

    void Choose(unsigned command) { script_.push_back(command); }

    unsigned Track(unsigned menuId, const std::vector<platform::MenuItem>& items, const QPoint& point,
                   QWidget*) override
    {
        shown.push_back(menuId);
        std::vector<std::string> texts;
        std::vector<unsigned> off;
        for (const platform::MenuItem& item : items) {
            texts.push_back(item.text ? item.text : "-");
            if (item.text && item.disabled)
                off.push_back(item.command);
        }
        labels.push_back(texts);
        disabled.push_back(off);
        points.push_back(point);
        if (script_.empty())
            return 0;
        unsigned command = script_.front();
        script_.pop_front();
        // A greyed item cannot be chosen: the menu closes without a command.
        return std::find(off.begin(), off.end(), command) == off.end() ? command : 0;
    }

    std::vector<unsigned> shown;
    std::vector<std::vector<std::string>> labels;
    std::vector<std::vector<unsigned>> disabled; // the greyed commands of each menu shown
    std::vector<QPoint> points;

private:
    platform::PopupMenuPresenter* before_ = nullptr;
    std::deque<unsigned> script_;
};

} // namespace zvtest
