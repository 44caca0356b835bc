/*
 * Keeps a window's actions in step with its command chain. Create binds an action to a command id,
 * and FillMenu and AddAccelerators build menus and keys on it; Update then asks the chain about
 * each listed action and copies the answer onto it.
 */
#include "commandactions.h"

#include "acceleratorresource.h"
#include "commandtarget.h"
#include "commandupdate.h"
#include "menuresource.h"
#include "resourcestrings.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace platform {

QAction* CommandActions::Create(unsigned id, QObject* parent)
{
    auto* action = new QAction(parent);
    action->setData(id);
    CommandTarget* target = &target_;
    // The lambda holds the target, not this object, so the target must outlive the action. The
    // parent owns the action; actions_ only watches it.
    QObject::connect(action, &QAction::triggered, action, [target, id] { target->RouteCommand(id); });
    actions_.push_back(action);
    return action;
}

void CommandActions::Update()
{
    // Actions deleted with their menu or owner leave null pointers, which must go before the loop
    // dereferences them.
    std::erase_if(actions_, [](const QPointer<QAction>& a) { return a.isNull(); });
    for (QAction* action : actions_) {
        CommandUpdate update(action->data().toUInt());
        update.DoUpdate(target_);
        action->setEnabled(update.IsEnabled());
        // An action becomes checkable only once a handler sets a check. The indeterminate value 2
        // shows as checked.
        if (update.CheckChanged()) {
            action->setCheckable(true);
            action->setChecked(update.Check() != 0);
        }
        if (update.TextChanged())
            action->setText(QString::fromStdString(update.Text()));
    }
}

// Recurses into popups. With a null menu, only popups can be added to the bar; separators and
// plain commands are skipped there.
void CommandActions::FillMenu(QMenuBar* bar, QMenu* menu, const std::vector<MenuItem>& items, const ListItem& listItem)
{
    for (const MenuItem& item : items) {
        if (!item.text) {
            if (menu)
                menu->addSeparator();
            continue;
        }
        QString label = QString::fromUtf8(item.text);
        QString shortcut;
        // A text such as "Open\tCtrl+O" splits into the label "Open" and the shortcut "Ctrl+O".
        if (int tab = label.indexOf('\t'); tab >= 0) {
            shortcut = label.mid(tab + 1);
            label = label.left(tab);
        }
        if (!item.popup.empty() || item.command == 0) {
            QMenu* popup = menu ? menu->addMenu(label) : bar->addMenu(label);
            FillMenu(bar, popup, item.popup, listItem);
            // Command states are asked for again whenever a menu opens, as menus are drawn.
            QObject::connect(popup, &QMenu::aboutToShow, popup, [this] { Update(); });
            continue;
        }
        if (!menu)
            continue;
        if (item.command == kMenuRecentFiles || item.command == kMenuWindowList) {
            if (listItem)
                listItem(menu, item);
            continue;
        }
        QAction* action = Create(item.command, menu);
        action->setText(label);
        if (!shortcut.isEmpty())
            action->setShortcut(QKeySequence(shortcut));
        DescribeAction(action, item.command, false);
        menu->addAction(action);
    }
}

std::vector<QAction*> CommandActions::AddAccelerators(QWidget* owner, unsigned id)
{
    std::vector<QAction*> added;
    const std::vector<Accelerator>* keys = FindAcceleratorResource(id);
    if (!keys)
        return added;
    for (const Accelerator& key : *keys) {
        QAction* action = Create(key.command, owner);
        action->setShortcut(QKeySequence(QString::fromUtf8(key.keys), QKeySequence::PortableText));
        // The shortcut works only once the action belongs to a widget.
        owner->addAction(action);
        added.push_back(action);
    }
    return added;
}

void DescribeAction(QAction* action, unsigned command, bool withText)
{
    QString text = QString::fromUtf8(LoadResourceString(command));
    // "Opens a file\nOpen" gives the prompt "Opens a file" and the tip "Open"; without a newline
    // both get the whole text.
    int newline = text.indexOf('\n');
    QString prompt = newline < 0 ? text : text.left(newline);
    QString tip = newline < 0 ? text : text.mid(newline + 1);
    if (withText)
        action->setText(tip);
    action->setToolTip(tip);
    action->setStatusTip(prompt);
}

} // namespace platform
