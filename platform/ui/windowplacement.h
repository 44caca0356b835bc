#pragma once
// A top-level window's placement as the stored "WindowPos" values describe it:
// show command, minimised and maximised positions and the normal rectangle in
// workspace coordinates (origin at the work area's top-left corner).
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// Show commands; the numbers are stored in settings.
enum ShowCommand : unsigned {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowNoActivate = 4,
    kShow = 5,
    kShowMinimize = 6,
    kShowMinNoActive = 7,
    kShowNA = 8,
    kShowRestore = 9,
    kShowDefault = 10,
};

struct WindowPlacement {
    unsigned flags = 0;
    unsigned showCommand = kShowNormal;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normal; // the stored right and bottom are left + width and top + height
};

// Size of the primary screen and its work area (the screen less panels and docks).
QSize ScreenSize();
QRect WorkArea();

WindowPlacement GetWindowPlacement(const QWidget* window);
// Moves the window to the normal rectangle (it stays hidden until shown).
void SetWindowPlacement(QWidget* window, const WindowPlacement& placement);
// Shows, hides, minimises, maximises or restores the window.
void ShowWindow(QWidget* window, unsigned showCommand);

} // namespace platform
