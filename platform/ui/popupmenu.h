#pragma once
// Context menus: the first popup of a registered menu resource, tracked at a
// point on the screen; the chosen command id comes back (0 when the menu was
// dismissed). Programs show a real menu; tests install a presenter that
// answers from a script and records which menu was asked for.
#include "menuresource.h"

#include <QPoint>

class QWidget;

namespace platform {

class CommandTarget;

class PopupMenuPresenter {
public:
    virtual ~PopupMenuPresenter() = default;
    // items: the popup's items; the chosen command, or 0.
    virtual unsigned Track(unsigned menuId, const std::vector<MenuItem>& items, const QPoint& globalPoint,
                           QWidget* parent) = 0;
};

// Installs presenter (not owned; null restores the real menus); returns the one before.
PopupMenuPresenter* SetPopupMenuPresenter(PopupMenuPresenter* presenter);
// The first popup of menu resource menuId at globalPoint; 0 when none was chosen or there is no such menu.
// With updater, each item's update handler along updater's route decides whether it is enabled, as when a
// menu opens; a disabled item cannot be chosen.
unsigned TrackPopupMenu(unsigned menuId, const QPoint& globalPoint, QWidget* parent,
                        CommandTarget* updater = nullptr);

} // namespace platform
