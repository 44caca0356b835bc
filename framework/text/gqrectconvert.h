/*
 * Converts by position and size, with casts that cut Qt's int coordinates to 16 bits.
 */
#pragma once
// Conversions between the framework's 16-bit rectangles and points and Qt's.
#include "gqrect.h"

#include <QPoint>
#include <QRect>

inline QRect ToQRect(const GQRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

inline GQRect ToGQRect(const QRect& r)
{
    // QRect::right() is left + width - 1, so the exclusive edge is computed from the width.
    return GQRect{static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                  static_cast<int16_t>(r.left() + r.width()), static_cast<int16_t>(r.top() + r.height())};
}

inline GQPoint ToGQPoint(const QPoint& p) { return GQPoint{static_cast<int16_t>(p.x()), static_cast<int16_t>(p.y())}; }
