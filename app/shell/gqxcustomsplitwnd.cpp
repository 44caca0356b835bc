/*
 * Draws the splitter's bar by replacing Qt's handle: createHandle supplies a BandHandle, whose
 * paint event passes its rectangle to the static DrawBar. Being static, DrawBar needs no splitter
 * and can paint into any painter.
 */
#include "gqxcustomsplitwnd.h"

#include "platform/resourcetables/resourcestrings.h"

#include <QPainter>
#include <QPolygon>

namespace {

class BandHandle final : public QSplitterHandle {
public:
    BandHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        GQXCustomSplitWnd::DrawBar(painter, rect());
    }
};

} // namespace

GQXCustomSplitWnd::GQXCustomSplitWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(kBarHeight);
    setChildrenCollapsible(false);
}

QSplitterHandle* GQXCustomSplitWnd::createHandle() { return new BandHandle(orientation(), this); }

void GQXCustomSplitWnd::DrawBar(QPainter& painter, const QRect& rect)
{
    // QRect's right and bottom are inclusive; the band's edges are exclusive.
    const int left = rect.left() + 2;
    const int right = rect.left() + rect.width() - 2;
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    const QRect band(left, top, right - left, bottom - top);
    // QColor ignores the alpha byte of a QRgb, so the band is opaque although that byte is 0.
    painter.fillRect(band, QColor(kBandColour));

    const QString text = QString::fromUtf8(platform::LoadResourceString(kBandString));
    const int w = painter.fontMetrics().horizontalAdvance(text);
    painter.save();
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, text);

    // For a bar 800 wide and text of 200, x0 is 300: the left triangle spans 265 to 293, the right
    // one 507 to 535, each 7 pixels from the text. Moving by w + 42 keeps this symmetry.
    const int x0 = (left + right) / 2 - w / 2;
    painter.setBrush(Qt::white); // the drawing context's stock brush
    const QPolygon leftTriangle({QPoint(x0 - 35, top + 5), QPoint(x0 - 7, top + 5), QPoint(x0 - 21, bottom - 4)});
    const QPolygon rightTriangle = leftTriangle.translated(w + 42, 0);
    painter.drawPolygon(leftTriangle);
    painter.drawPolygon(rightTriangle);
    painter.restore();
}
