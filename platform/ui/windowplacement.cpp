/*
 * Reads and applies a window's geometry relative to the primary screen's work area, and turns show
 * commands into QWidget calls. GetWindowPlacement subtracts the work area's corner and
 * SetWindowPlacement adds it back, so both must use the same WorkArea. With no primary screen the
 * offset is zero.
 */
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

QSize ScreenSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

QRect WorkArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

WindowPlacement GetWindowPlacement(const QWidget* window)
{
    WindowPlacement p;
    if (window->isMinimized())
        p.showCommand = kShowMinimized;
    else if (window->isMaximized())
        p.showCommand = kShowMaximized;
    // A minimised or maximised window gives its restored rectangle here, or its current one if Qt
    // has no valid one.
    QRect normal = window->isMinimized() || window->isMaximized() ? window->normalGeometry() : window->geometry();
    if (!normal.isValid())
        normal = window->geometry();
    // With a work area at (0, 30), a window at (100, 130) is recorded at (100, 100).
    p.normal = normal.translated(-WorkArea().topLeft());
    return p;
}

void SetWindowPlacement(QWidget* window, const WindowPlacement& placement)
{
    window->setGeometry(placement.normal.translated(WorkArea().topLeft()));
}

void ShowWindow(QWidget* window, unsigned showCommand)
{
    switch (showCommand) {
    case kShowHide:
        window->hide();
        break;
    case kShowMinimized:
    case kShowMinimize:
    case kShowMinNoActive:
        window->showMinimized();
        break;
    case kShowMaximized:
        window->showMaximized();
        break;
    case kShowNormal:
    case kShowRestore:
        window->showNormal();
        break;
    default:
        window->show();
        break;
    }
}

} // namespace platform
