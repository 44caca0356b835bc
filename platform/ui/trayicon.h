#pragma once
// A program's icon in the desktop's notification area, with its tooltip and
// context menu. Programs create it through NewTrayIcon, so that tests can
// install a fake (platform/testing/faketrayicon.h).
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace platform {

class TrayIcon : public QObject {
    Q_OBJECT

public:
    enum class Click { Context, DoubleClick, Other };

    // Shows the icon; false when the desktop has no notification area.
    virtual bool Show(const QIcon& icon, const QString& tip) = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& tip) = 0;
    virtual void Hide() = 0;
    // The menu a context click opens (not owned).
    virtual void SetContextMenu(QMenu* menu) = 0;

signals:
    void clicked(platform::TrayIcon::Click click);
};

// A new tray icon: the desktop's unless a test installed a factory.
std::unique_ptr<TrayIcon> NewTrayIcon();
using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>()>;
// Installs a factory; an empty one restores the desktop's icons.
void SetTrayIconFactory(TrayIconFactory factory);

} // namespace platform
