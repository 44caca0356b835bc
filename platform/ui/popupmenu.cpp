/*
 * Shows a context menu built from a menu resource and returns the chosen command id.
 * TrackPopupMenu copies the items, lets the updater set their enabled state, then gives them to
 * the installed presenter or, without one, to a QMenu filled by AddItems.
 */
#include "popupmenu.h"

#include "commandupdate.h"

#include <QMenu>

namespace platform {

namespace {

PopupMenuPresenter* installed = nullptr;

void AddItems(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (!item.text) {
            menu.addSeparator();
        } else if (!item.popup.empty()) {
            // Nested popups are built by recursion; menu owns each submenu.
            AddItems(*menu.addMenu(QString::fromUtf8(item.text)), item.popup);
        } else {
            QString text = QString::fromUtf8(item.text);
            // Only the part before the tab is shown: "Copy\tCtrl+C" becomes "Copy".
            QAction* action = menu.addAction(text.section('\t', 0, 0));
            action->setData(item.command);
            action->setEnabled(!item.disabled);
        }
    }
}

} // namespace

PopupMenuPresenter* SetPopupMenuPresenter(PopupMenuPresenter* presenter)
{
    PopupMenuPresenter* before = installed;
    installed = presenter;
    return before;
}

unsigned TrackPopupMenu(unsigned menuId, const QPoint& globalPoint, QWidget* parent, CommandTarget* updater)
{
    const std::vector<MenuItem>* menu = FindMenuResource(menuId);
    if (!menu || menu->empty())
        return 0;
    // A context menu resource holds one popup; its items are what is shown.
    std::vector<MenuItem> items = menu->front().popup.empty() ? *menu : menu->front().popup;
    // The flags go into the copy, so the registered resource stays unchanged, and are set before
    // the presenter is chosen, so an installed one sees them too.
    if (updater) {
        for (MenuItem& item : items) {
            if (!item.text || !item.popup.empty())
                continue;
            CommandUpdate update(item.command);
            update.DoUpdate(*updater);
            item.disabled = !update.IsEnabled();
        }
    }
    if (installed)
        return installed->Track(menuId, items, globalPoint, parent);
    QMenu popup(parent);
    AddItems(popup, items);
    QAction* chosen = popup.exec(globalPoint);
    // exec gives null when the menu is dismissed.
    return chosen ? chosen->data().toUInt() : 0;
}

} // namespace platform
