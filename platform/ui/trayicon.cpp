/*
 * Makes tray icons, either through an installed factory or as a wrapper around QSystemTrayIcon.
 * The wrapper passes calls on to the Qt icon and turns its activations into the clicked signal.
 */
#include "trayicon.h"

#include <QSystemTrayIcon>

namespace platform {

namespace {

class SystemTrayIcon final : public TrayIcon {
public:
    SystemTrayIcon()
    {
        connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            emit clicked(reason == QSystemTrayIcon::Context       ? Click::Context
                         : reason == QSystemTrayIcon::DoubleClick ? Click::DoubleClick
                                                                  : Click::Other);
        });
    }

    bool Show(const QIcon& icon, const QString& tip) override
    {
        // Without a tray the icon is left untouched, so Show can be called again later.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        icon_.setIcon(icon);
        icon_.setToolTip(tip);
        icon_.show();
        return icon_.isVisible();
    }
    void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void SetToolTip(const QString& tip) override { icon_.setToolTip(tip); }
    void Hide() override { icon_.hide(); }
    // Qt does not take ownership of the menu.
    void SetContextMenu(QMenu* menu) override { icon_.setContextMenu(menu); }

private:
    QSystemTrayIcon icon_;
};

// The factory is created at first use, so it can be set even during static initialization.
TrayIconFactory& Factory()
{
    static TrayIconFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<TrayIcon> NewTrayIcon()
{
    // The first call tests whether a factory is set, the second pair of parentheses runs it.
    return Factory() ? Factory()() : std::make_unique<SystemTrayIcon>();
}

void SetTrayIconFactory(TrayIconFactory factory) { Factory() = std::move(factory); }

} // namespace platform
