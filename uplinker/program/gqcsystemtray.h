#pragma once
// Uplinker's one icon in the notification area: its icon and tooltip, an
// animation that cycles a list of icons on a timer, and the tray menu (menu
// 229), whose commands, and the default command of a double click, go to the
// command handler. Without a notification area the icon is not added and
// every later change does nothing.
#include "platform/ui/trayicon.h"

#include <QMenu>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

class GQCSystemTray {
public:
    static constexpr int kAnimationTimerId = 0x19780520;
    // Commands of the tray menu.
    static constexpr unsigned kCmdAbout = 57664;
    static constexpr unsigned kCmdRunQuelvar = 35515;
    static constexpr unsigned kCmdSendNow = 35516;
    static constexpr unsigned kCmdStatus = 33763;
    static constexpr unsigned kCmdExit = 57665;
    static constexpr unsigned kTrayMenu = 229;

    GQCSystemTray();
    ~GQCSystemTray();
    GQCSystemTray(const GQCSystemTray&) = delete;
    GQCSystemTray& operator=(const GQCSystemTray&) = delete;

    // Adds the icon with its tooltip and builds the menu; false when there is
    // no notification area (the menu is built all the same).
    bool Create(const char* tooltip, unsigned iconId, unsigned menuId);
    bool SetIconById(unsigned iconId);
    // The id of the icon shown; 0 when the icon was not added.
    unsigned GetIconId() const { return added_ ? iconId_ : 0; }
    bool SetTooltip(const char* text);
    bool SetTooltipById(unsigned id);
    const QString& Tooltip() const { return tooltip_; }
    // The icons that an animation cycles through; false when first > last.
    bool SetIconList(unsigned first, unsigned last);
    bool SetIconList(const unsigned* ids, int count);
    // Cycles the list every intervalMs for durationSeconds (-1: until stopped).
    bool StartAnimation(int intervalMs, int durationSeconds);
    bool StopAnimation();
    bool IsAnimating() const { return animation_.isActive(); }
    // One step of the animation (the timer's tick).
    void OnAnimationTick();
    // The command a double click sends: an item's command, or the item at a position.
    bool SetMenuDefaultItem(unsigned item, bool byPosition);
    void RemoveIcon();
    bool IsAdded() const { return added_; }

    // A click on the icon. A double click sends the default command, also when
    // its menu item is grayed.
    void OnTrayNotification(platform::TrayIcon::Click click);

    QMenu* Menu() const { return menu_.get(); }
    // Receives the menu's commands and the double click's.
    void SetCommandHandler(std::function<void(unsigned)> handler) { handler_ = std::move(handler); }
    // Called just before the menu opens, to enable its items.
    void SetMenuHandler(std::function<void(QMenu*)> handler) { menuHandler_ = std::move(handler); }

private:
    void BuildMenu(unsigned menuId);
    void MarkDefault();
    unsigned DefaultCommand() const;

    std::unique_ptr<platform::TrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    bool added_ = false;
    unsigned iconId_ = 0;
    QString tooltip_;
    std::vector<unsigned> iconList_;
    QTimer animation_;
    std::size_t index_ = 0;
    std::time_t start_ = 0;
    int duration_ = -1;
    unsigned keptIcon_ = 0; // shown again when the animation stops; 0: none
    unsigned defaultItem_ = 0;
    bool defaultByPosition_ = true;
    std::function<void(unsigned)> handler_;
    std::function<void(QMenu*)> menuHandler_;
};
