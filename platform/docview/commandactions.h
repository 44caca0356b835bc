#pragma once
// The actions of a window's menus, tool bars and keys: each carries its
// command id, runs it through the window's command chain when triggered, and
// is enabled and checked as the chain answers whenever Update runs (idle
// passes, a menu opening).
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace platform {

class CommandTarget;
struct MenuItem;

class CommandActions {
public:
    explicit CommandActions(CommandTarget& target) : target_(target) {}
    CommandActions(const CommandActions&) = delete;
    CommandActions& operator=(const CommandActions&) = delete;

    // An action that runs command id through the chain when triggered.
    QAction* Create(unsigned id, QObject* parent);
    // Enables, checks and renames every action as the chain answers.
    void Update();

    // Fills menu (null: the bar's top level) from items. An item that stands
    // for a list (recent files, windows) goes to listItem, which fills it.
    using ListItem = std::function<void(QMenu* menu, const MenuItem& item)>;
    void FillMenu(QMenuBar* bar, QMenu* menu, const std::vector<MenuItem>& items, const ListItem& listItem = {});
    // The keys of accelerator table id as actions of owner (none when there is no table).
    std::vector<QAction*> AddAccelerators(QWidget* owner, unsigned id);

private:
    CommandTarget& target_;
    std::vector<QPointer<QAction>> actions_;
};

// A command's string is "status prompt\ntool tip": the action's status tip,
// tool tip and, when withText, its text.
void DescribeAction(QAction* action, unsigned command, bool withText);

} // namespace platform
