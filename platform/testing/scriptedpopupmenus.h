#pragma once
// A popup-menu presenter for tests: answers from a script (0, dismissed, when
// it runs out) and keeps which menus were asked for and what they held.
#include "popupmenu.h"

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
        for (const platform::MenuItem& item : items)
            texts.push_back(item.text ? item.text : "-");
        labels.push_back(texts);
        points.push_back(point);
        if (script_.empty())
            return 0;
        unsigned command = script_.front();
        script_.pop_front();
        return command;
    }

    std::vector<unsigned> shown;
    std::vector<std::vector<std::string>> labels;
    std::vector<QPoint> points;

private:
    platform::PopupMenuPresenter* before_ = nullptr;
    std::deque<unsigned> script_;
};

} // namespace zvtest
