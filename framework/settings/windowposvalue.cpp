/*
 * Turns a window placement into one line of twelve numbers and back, so both functions must keep
 * the same fields in the same order.
 */
#include "windowposvalue.h"

#include <cstdio>

std::string FormatWindowPos(QSize screen, const platform::WindowPlacement& p)
{
    // Twelve numbers of at most 11 characters and 11 spaces make 143, so the text fits with its
    // end mark.
    char text[160];
    std::snprintf(text, sizeof text, "%u %u %u %u %d %d %d %d %d %d %d %d", static_cast<unsigned>(screen.width()),
                  static_cast<unsigned>(screen.height()), p.flags, p.showCommand, p.minPosition.x(), p.minPosition.y(),
                  p.maxPosition.x(), p.maxPosition.y(), p.normal.left(), p.normal.top(),
                  p.normal.left() + p.normal.width(), p.normal.top() + p.normal.height());
    return text;
}

bool ParseWindowPos(const std::string& value, QSize& screen, platform::WindowPlacement& p)
{
    unsigned width, height, flags, show;
    int minX, minY, maxX, maxY, left, top, right, bottom;
    // Reading into locals first leaves screen and p untouched when fewer than twelve numbers are
    // found.
    if (std::sscanf(value.c_str(), "%u %u %u %u %d %d %d %d %d %d %d %d", &width, &height, &flags, &show, &minX,
                    &minY, &maxX, &maxY, &left, &top, &right, &bottom) != 12)
        return false;
    screen = QSize(static_cast<int>(width), static_cast<int>(height));
    p.flags = flags;
    p.showCommand = show;
    p.minPosition = QPoint(minX, minY);
    p.maxPosition = QPoint(maxX, maxY);
    // The text holds edges, not sizes: left 100 and right 900 give a width of 800.
    p.normal = QRect(left, top, right - left, bottom - top);
    return true;
}
