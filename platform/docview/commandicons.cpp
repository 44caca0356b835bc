/*
 * Finds a tool bar picture by name in a fixed table. The desktop theme is tried first; failing
 * that, the entry's own drawing function is used, or the style's standard icon where it has none.
 * The drawing functions work in 16 x 16 grid units and share Page for sheets of paper, while Drawn
 * renders them at each pixel size.
 */
#include "commandicons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <functional>

namespace platform {

namespace {

using Drawing = std::function<void(QPainter&)>;

// A picture drawn on a 16 x 16 grid, at 16 and 32 pixels.
QIcon Drawn(const Drawing& draw)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale is 1 for 16 pixels and 2 for 32, so one set of coordinates serves both sizes.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kOutline(64, 64, 64);

void Page(QPainter& p, QRectF r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Scissors: two handles below, two blades crossing above them.
void Scissors(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 1.5), QPointF(10, 10));
    p.drawLine(QPointF(10.5, 1.5), QPointF(6, 10));
    p.setPen(QPen(QColor(0, 0, 176), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
    p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
}

// Two pages, the second over the first.
void TwoPages(QPainter& p)
{
    Page(p, QRectF(1.5, 1.5, 8, 10));
    Page(p, QRectF(6.5, 4.5, 8, 10));
}

// A clipboard with a page on it.
void Clipboard(QPainter& p)
{
    p.setPen(QPen(QColor(96, 64, 0), 1));
    p.setBrush(QColor(176, 120, 40));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12.5), 1, 1);
    p.setBrush(QColor(160, 160, 160));
    p.setPen(QPen(kOutline, 1));
    p.drawRect(QRectF(4.5, 1.5, 4, 2.5));
    // The page comes last so that it covers the board's lower right part.
    Page(p, QRectF(6.5, 6.5, 8, 8.5));
}

// A printer: the paper going in at the top, the body, the printed sheet in front.
void Printer(QPainter& p)
{
    // Order matters: the body hides the lower edge of the incoming paper, and the printed sheet,
    // from 10.5 to 14.5, covers the front and hangs 2 units below the body.
    Page(p, QRectF(4.5, 1.5, 7, 6));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(192, 192, 192));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(QColor(0, 160, 0));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(11.5, 8, 1.5, 1.2));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 10.5, 9, 4));
}

} // namespace

// Names must match exactly, including case; a null name matches no entry and gives a null icon.
QIcon CommandIcon(const char* name)
{
    static const struct {
        const char* name;
        const char* theme;
        QStyle::StandardPixmap pixmap; // the style's own, where it shows the command
        void (*draw)(QPainter&);       // otherwise drawn here
    } icons[] = {
        {"new", "document-new", QStyle::SP_FileIcon, nullptr},
        {"open", "document-open", QStyle::SP_DialogOpenButton, nullptr},
        {"save", "document-save", QStyle::SP_DialogSaveButton, nullptr},
        {"help", "help-contents", QStyle::SP_DialogHelpButton, nullptr},
        {"about", "help-about", QStyle::SP_MessageBoxInformation, nullptr},
        {"cut", "edit-cut", QStyle::SP_CustomBase, Scissors},
        {"copy", "edit-copy", QStyle::SP_CustomBase, TwoPages},
        {"paste", "edit-paste", QStyle::SP_CustomBase, Clipboard},
        {"print", "document-print", QStyle::SP_CustomBase, Printer},
    };
    for (const auto& i : icons) {
        if (!name || qstrcmp(name, i.name) != 0)
            continue;
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(i.theme));
        if (!themed.isNull())
            return themed;
        return i.draw ? Drawn(i.draw) : QApplication::style()->standardIcon(i.pixmap);
    }
    return QIcon();
}

} // namespace platform
