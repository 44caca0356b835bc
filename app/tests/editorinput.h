#pragma once
// An editor window driven as a user drives it: its menus opened and an item
// chosen, its tool-bar buttons clicked, drags and clicks on its view at
// picture points; and the pixels of the picture it holds.
#include "editor/view/gqximageview.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <cstdint>
#include <utility>
#include <vector>

class GQXImage;

namespace editorinput {

// The action of a menu bar's item (in its submenus too), and the menu it sits in.
std::pair<QMenu*, QAction*> MenuItem(QMenuBar* bar, unsigned command);

// Chooses an item of a menu bar: the menu opens (its items take their
// states), then the item, which must be enabled.
void Choose(QMenuBar* bar, unsigned command);

// Clicks the tool bar's button of a command, which must be enabled.
void ClickButton(QToolBar* bar, unsigned command);

// The view's client point (on its viewport) of a picture point.
QPoint At(GQXImageView& view, int x, int y);

// A drag with the left button on the view's viewport between client points.
void Drag(GQXImageView& view, QPoint from, QPoint to);

// The picture's pixels, red, green, blue, row after row.
std::vector<uint8_t> Rgb(GQXImage* image);

} // namespace editorinput
