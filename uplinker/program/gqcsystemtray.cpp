/*
 * Drives the tray icon and its menu. Create builds the menu first, then the icon that carries it;
 * menu items and double clicks both end in handler_ with a command number. The icon and tooltip
 * setters work only while added_ is true. The animation goes through SetIconById like any other
 * change, so iconId_ holds the frame on show, while keptIcon_ remembers the icon to return to.
 */
#include "gqcsystemtray.h"

#include "uplinkericons.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/resourcetables/resourcetext.h"
#include "platform/system/clock.h"

namespace {

using platform::ResourceText;

// The tray menu's items in order; 0 is a separator. A menu's item texts are
// strings numbered menu id x 100 + position.
const unsigned kMenuItems[] = {GQCSystemTray::kCmdAbout, 0, GQCSystemTray::kCmdRunQuelvar,
                               GQCSystemTray::kCmdSendNow, GQCSystemTray::kCmdStatus, 0, GQCSystemTray::kCmdExit};

} // namespace

GQCSystemTray::GQCSystemTray()
{
    // Qt's default coarse timers may be off by some five per cent, which would make the frames
    // uneven.
    animation_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&animation_, &QTimer::timeout, [this] { OnAnimationTick(); });
}

GQCSystemTray::~GQCSystemTray()
{
    RemoveIcon();
    iconList_.clear();
}

bool GQCSystemTray::Create(const char* tooltip, unsigned iconId, unsigned menuId)
{
    // The menu must exist before SetContextMenu receives it, and it is there even when Show fails.
    BuildMenu(menuId);
    icon_ = platform::NewTrayIcon();
    QObject::connect(icon_.get(), &platform::TrayIcon::clicked,
                     [this](platform::TrayIcon::Click click) { OnTrayNotification(click); });
    icon_->SetContextMenu(menu_.get());
    iconId_ = iconId;
    tooltip_ = QString::fromUtf8(tooltip ? tooltip : "");
    added_ = icon_->Show(UplinkerIcon(iconId), tooltip_);
    return added_;
}

void GQCSystemTray::BuildMenu(unsigned menuId)
{
    menu_ = std::make_unique<QMenu>();
    unsigned position = 0;
    for (unsigned command : kMenuItems) {
        if (command == 0) {
            menu_->addSeparator();
        } else {
            QAction* action = menu_->addAction(ResourceText(menuId * 100 + position));
            action->setData(command);
            QObject::connect(action, &QAction::triggered, [this, command] {
                if (handler_)
                    handler_(command);
            });
        }
        // Separators use up a position too: for menu 229 the first item has string 22900, the
        // separator takes 22901 and the next item has 22902.
        ++position;
    }
    QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] {
        // Marking comes first, so the menu handler sees the default item already set.
        MarkDefault();
        if (menuHandler_)
            menuHandler_(menu_.get());
    });
}

bool GQCSystemTray::SetIconById(unsigned iconId)
{
    if (!added_)
        return false;
    iconId_ = iconId;
    icon_->SetIcon(UplinkerIcon(iconId));
    return true;
}

bool GQCSystemTray::SetTooltip(const char* text)
{
    if (!added_)
        return false;
    tooltip_ = QString::fromUtf8(text ? text : "");
    icon_->SetToolTip(tooltip_);
    return true;
}

bool GQCSystemTray::SetTooltipById(unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    return SetTooltip(text ? text : "");
}

bool GQCSystemTray::SetIconList(unsigned first, unsigned last)
{
    if (first > last)
        return false;
    // index_ keeps its value even if the new list is shorter; the next tick wraps it before use.
    iconList_.clear();
    for (unsigned id = first; id <= last; ++id)
        iconList_.push_back(id);
    return true;
}

bool GQCSystemTray::SetIconList(const unsigned* ids, int count)
{
    iconList_.assign(ids, ids + count);
    return true;
}

bool GQCSystemTray::StartAnimation(int intervalMs, int durationSeconds)
{
    // A running animation is stopped first, which brings its kept icon back. Otherwise GetIconId
    // below would return a passing frame, and that would be kept as the icon to restore.
    StopAnimation();
    index_ = 0;
    start_ = platform::CurrentClock().Now();
    duration_ = durationSeconds;
    keptIcon_ = GetIconId();
    animation_.start(intervalMs);
    return animation_.isActive();
}

bool GQCSystemTray::StopAnimation()
{
    bool stopped = animation_.isActive();
    animation_.stop();
    // Clearing keptIcon_ makes a second stop harmless: it cannot overwrite an icon set in the
    // meantime. It is 0 as well when the icon was not added.
    if (keptIcon_ != 0) {
        SetIconById(keptIcon_);
        keptIcon_ = 0;
    }
    return stopped;
}

void GQCSystemTray::OnAnimationTick()
{
    std::time_t elapsed = platform::CurrentClock().Now() - start_;
    // Time counts in whole seconds and must exceed the limit: with a duration of 5 the first tick
    // at 6 elapsed seconds stops. Zero or a negative duration sets no limit.
    if (duration_ > 0 && elapsed > duration_) {
        StopAnimation();
        return;
    }
    if (iconList_.empty())
        return;
    // The index moves before it is used, so a list of three shows entries 1, 2, 0, 1 and so on.
    if (++index_ >= iconList_.size())
        index_ = 0;
    SetIconById(iconList_[index_]);
}

bool GQCSystemTray::SetMenuDefaultItem(unsigned item, bool byPosition)
{
    if (item == defaultItem_ && byPosition == defaultByPosition_)
        return true;
    defaultItem_ = item;
    defaultByPosition_ = byPosition;
    if (menu_)
        MarkDefault();
    // False means only that no menu exists yet; the choice is kept and marked when a menu opens.
    return menu_ != nullptr;
}

unsigned GQCSystemTray::DefaultCommand() const
{
    if (!defaultByPosition_)
        return defaultItem_;
    if (!menu_)
        return 0;
    QList<QAction*> actions = menu_->actions();
    // Positions count separators. A separator carries no data, so it yields 0, as does a position
    // past the end, and a double click then sends nothing.
    return defaultItem_ < static_cast<unsigned>(actions.size()) ? actions[defaultItem_]->data().toUInt() : 0;
}

void GQCSystemTray::MarkDefault()
{
    unsigned command = DefaultCommand();
    QAction* marked = nullptr;
    for (QAction* action : menu_->actions())
        if (!action->isSeparator() && action->data().toUInt() == command)
            marked = action;
    // With no matching item this passes null, which removes an earlier mark.
    menu_->setDefaultAction(marked);
}

void GQCSystemTray::RemoveIcon()
{
    if (added_ && icon_)
        icon_->Hide();
    added_ = false;
}

void GQCSystemTray::OnTrayNotification(platform::TrayIcon::Click click)
{
    // The menu itself opens on a context click; a double click runs the default command.
    if (click != platform::TrayIcon::Click::DoubleClick)
        return;
    unsigned command = DefaultCommand();
    if (command != 0 && handler_)
        handler_(command);
}
