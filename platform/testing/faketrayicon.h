#pragma once
// A tray icon for tests: always shown (unless told there is no notification
// area), keeps what it shows, and lets the test click it.
#include "platform/ui/trayicon.h"

#include <QMenu>

namespace zvtest {

class FakeTrayIcon final : public platform::TrayIcon {
public:
    // Makes every NewTrayIcon of this process a fake; Last() is the newest.
    static void Install(bool available = true)
    {
        platform::SetTrayIconFactory([available] {
            auto icon = std::make_unique<FakeTrayIcon>(available);
            Latest() = icon.get();
            return icon;
        });
    }
    static void Uninstall()
    {
        platform::SetTrayIconFactory(nullptr);
        Latest() = nullptr;
    }
    static FakeTrayIcon* Last() { return Latest(); }

    explicit FakeTrayIcon(bool available) : available_(available) {}
    ~FakeTrayIcon() override
    {
        if (Latest() == this)
            Latest() = nullptr;
    }

    bool Show(const QIcon& icon, const QString& tip) override
    {
        if (!available_)
            return false;
        visible = true;
        this->icon = icon;
        this->tip = tip;
        return true;
    }
    void SetIcon(const QIcon& icon) override
    {
        this->icon = icon;
        ++iconChanges;
    }
    void SetToolTip(const QString& tip) override { this->tip = tip; }
    void Hide() override { visible = false; }
    void SetContextMenu(QMenu* menu) override { this->menu = menu; }

    void Press(Click click) { emit clicked(click); }

    bool visible = false;
    QIcon icon;
    QString tip;
    QMenu* menu = nullptr;
    int iconChanges = 0;

private:
    static FakeTrayIcon*& Latest()
    {
        static FakeTrayIcon* latest = nullptr;
        return latest;
    }

    bool available_;
};

} // namespace zvtest
