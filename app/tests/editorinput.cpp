/*
 * Drives menus, tool bars and the image view as a user would, and reads an image's pixels back for
 * comparison. Commands are found by the number in an action's data, and a missing or greyed one
 * fails the test. At turns image coordinates into the client points that Drag takes.
 */
#include "editorinput.h"

#include "imaging/image/gqximage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace editorinput {

namespace {

// Searches depth first, a menu's own items before its submenus, and returns the menu that directly
// holds the item. Actions that open a submenu are never matched themselves.
std::pair<QMenu*, QAction*> MenuItem(const QList<QAction*>& actions, unsigned command)
{
    for (QAction* action : actions)
        if (QMenu* menu = action->menu()) {
            for (QAction* item : menu->actions())
                if (!item->menu() && item->data().toUInt() == command)
                    return {menu, item};
            if (auto found = MenuItem(menu->actions(), command); found.second)
                return found;
        }
    return {nullptr, nullptr};
}

} // namespace

std::pair<QMenu*, QAction*> MenuItem(QMenuBar* bar, unsigned command) { return MenuItem(bar->actions(), command); }

void Choose(QMenuBar* bar, unsigned command)
{
    auto [menu, item] = MenuItem(bar, command);
    ASSERT_NE(item, nullptr) << "no menu item " << command;
    // Sent before the enabled check, so that whatever sets the items' states as the menu opens has
    // run. A failed ASSERT leaves only this function; the calling test goes on.
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString() << " is greyed";
    item->trigger();
    QApplication::processEvents();
}

void ClickButton(QToolBar* bar, unsigned command)
{
    QAction* button = nullptr;
    // The loop does not stop at a match, so of several buttons with the same command the last is
    // clicked.
    for (QAction* action : bar->actions())
        if (action->data().toUInt() == command)
            button = action;
    ASSERT_NE(button, nullptr) << "no tool-bar button " << command;
    ASSERT_TRUE(button->isEnabled()) << "tool-bar button " << command << " is greyed";
    QWidget* widget = bar->widgetForAction(button);
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

QPoint At(GQXImageView& view, int x, int y)
{
    GQPoint client;
    // The coordinates are narrowed to 16 bits, so they must lie within -32768 to 32767.
    view.ImageToClient(GQPoint{int16_t(x), int16_t(y)}, client, false);
    return QPoint(client.x, client.y);
}

void Drag(GQXImageView& view, QPoint from, QPoint to)
{
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    // A move changes no button, hence NoButton, but reports the left one as held, which marks it
    // as part of a drag.
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
}

std::vector<uint8_t> Rgb(GQXImage* image)
{
    // Three bytes a pixel with no padding between rows: a 4 by 2 image gives 24 bytes, its second
    // row starting at 12.
    std::vector<uint8_t> rgb(std::size_t(image->Width()) * image->Height() * 3);
    const GQRect whole = image->Bounds();
    // EXPECT is used because ASSERT cannot leave a function that returns a value; after a failed
    // read the buffer is still returned.
    EXPECT_EQ(image->ReadRect(rgb.data(), image->Width() * 3, &whole, ChannelsRGB, 1), 0);
    return rgb;
}

} // namespace editorinput
