/*
 * Maps each kind of shell icon to one of Qt's standard pixmaps and fetches it from the
 * application's style.
 */
#include "shellicons.h"

#include <QApplication>
#include <QStyle>

namespace platform {

QIcon ShellIconImage(ShellIcon icon)
{
    // A value without a case of its own keeps this closed folder.
    QStyle::StandardPixmap pixmap = QStyle::SP_DirClosedIcon;
    switch (icon) {
    case ShellIcon::Desktop:
        pixmap = QStyle::SP_DesktopIcon;
        break;
    case ShellIcon::Documents:
        pixmap = QStyle::SP_DirHomeIcon;
        break;
    case ShellIcon::Computer:
        pixmap = QStyle::SP_ComputerIcon;
        break;
    case ShellIcon::Drive:
        pixmap = QStyle::SP_DriveHDIcon;
        break;
    case ShellIcon::RemovableDrive:
        pixmap = QStyle::SP_DriveFDIcon;
        break;
    case ShellIcon::Folder:
        pixmap = QStyle::SP_DirClosedIcon;
        break;
    case ShellIcon::OpenFolder:
        pixmap = QStyle::SP_DirOpenIcon;
        break;
    }
    // Asked anew on each call, so a changed application style takes effect at the next one.
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace platform
