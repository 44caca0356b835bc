/*
 * Paints the picture on a transparent pixmap in a fixed 32 × 32 design space, the tray first and
 * the arrow over it.
 */
#include "sendwellicon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap SendwellIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates and pen widths below are in 32nds of size: at 64 the tray's 26 units cover 52
    // pixels.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(20, 60, 120), 1.5));
    p.setBrush(QColor(210, 225, 245));
    p.drawRoundedRect(QRectF(3, 20, 26, 9), 2, 2);
    QPainterPath arrow;
    arrow.moveTo(16, 2);
    arrow.lineTo(26, 12);
    arrow.lineTo(20, 12);
    arrow.lineTo(20, 22);
    arrow.lineTo(12, 22);
    arrow.lineTo(12, 12);
    arrow.lineTo(6, 12);
    arrow.closeSubpath();
    p.setBrush(QColor(40, 140, 60));
    p.setPen(QPen(QColor(20, 80, 30), 1.2));
    p.drawPath(arrow);
    return pixmap;
}
