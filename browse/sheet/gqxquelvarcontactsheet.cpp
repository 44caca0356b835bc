/*
 * Draws the cells of a thumbnail grid, shows comments as tooltips and lets one item be dragged to
 * a new position. SetThumbnailSize fixes the caption measures that DrawItemImage later paints
 * with. Selection marks and insertion markers are drawn directly with DrawNow and removed by
 * painting over them in the Button colour, the colour of the cell background. A reorder is armed
 * by a press, followed by mouse moves that shift the marker, and ended by the release;
 * StopAutoScroll and ForgetItem abandon it. Mouse handlers call the base class first and build on
 * the selection it leaves.
 */
#include "gqxquelvarcontactsheet.h"

#include "gqxcontactsheetdocument.h"
#include "thumbnaildrawing.h"

#include "browse/model/browseshell.h"
#include "framework/display/gqxdisplaycontext.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/image/gqximage.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

// Used both to measure and to paint the captions; with two different fonts the text might not fit
// its band.
QFont GQXQuelvarContactSheet::MenuFont() { return QApplication::font("QMenu"); }

void GQXQuelvarContactSheet::SetThumbnailSize(int mode)
{
    QFontMetrics metrics(MenuFont());
    captionHeight_ = metrics.height();
    captionGap_ = metrics.descent() + 1;
    // With a font height of 16 and a descent of 3, the gap is 4 and the captions take 2 * (16 + 4)
    // = 40, so mode 1 gives a cell height of kMargin + 161. Two bands are counted, while
    // DrawItemImage fills the upper one.
    int captions = 2 * (captionHeight_ + captionGap_);
    if (mode == 1)
        SetCellSize(160, 120, kMargin + 190, kMargin + captions + 120 + 1);
    else
        SetCellSize(80, 60, kMargin + 100, kMargin + captions + 60 + 1);
}

void GQXQuelvarContactSheet::DrawItemBackground(const QRect& rect, GQXDisplayContext& dc)
{
    if (QPainter* painter = dc.GetDC())
        painter->fillRect(rect, palette().color(QPalette::Button));
}

bool GQXQuelvarContactSheet::CommentTooltip(Item* item, std::string& text)
{
    GQString comment;
    if (!item || !ContactSheetModel::FormatColumnText(9, item, comment))
        return false;
    text = comment.CStr();
    if (text.size() > kTooltipLimit) {
        std::size_t end = kTooltipLimit;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If the first byte cut off is one
        // of them, the cut moves back to that character's lead byte, so the character is dropped
        // whole.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    return true;
}

GQXQuelvarContactSheet::Item* GQXQuelvarContactSheet::ItemAt(const QPoint& point) const
{
    // A one-pixel rectangle turns the range query into a hit test.
    int first = -1, last = -1;
    if (!Document() || !GetItemRangeInRect(QRect(point, QSize(1, 1)), first, last))
        return nullptr;
    return Document()->GetItem(last);
}

bool GQXQuelvarContactSheet::viewportEvent(QEvent* event)
{
    std::string text;
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (TooltipAt(help->pos(), text))
            QToolTip::showText(help->globalPos(), QString::fromUtf8(text.c_str()), viewport());
        else
            QToolTip::hideText();
        // The event is consumed with or without a text, so the base class doesn't see tooltip
        // requests.
        return true;
    }
    return GQXContactSheet::viewportEvent(event);
}

bool GQXQuelvarContactSheet::DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc)
{
    QRect fitted;
    if (!DrawFittedThumbnail(item, box, dc, true, &fitted))
        return false;
    // The outline goes with the picture, so a thumbnail drawn at idle time has it too.
    if (QPainter* painter = dc.GetDC()) {
        painter->save();
        painter->setPen(palette().color(QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        // drawRect paints one pixel beyond the width and height. For a picture at x 10 to 19 the
        // lines fall on 9 and 20, just outside it.
        painter->drawRect(fitted.adjusted(-1, -1, 0, 0));
        painter->restore();
    }
    return true;
}

bool GQXQuelvarContactSheet::DrawItemImage(Item* item, const QRect& cell, GQXDisplayContext& dc)
{
    // The answer tells whether the picture was drawn; the name below is painted either way.
    bool drawn = DrawThumbnail(item, CenteredBox(cell), dc);
    if (QPainter* painter = dc.GetDC()) {
        QRect band(cell.left() + 2, cell.top(), cell.width() - 4, captionHeight_ + captionGap_);
        painter->save();
        painter->setFont(MenuFont());
        painter->setPen(palette().color(QPalette::WindowText));
        QString name = QString::fromUtf8(GetItemFileName(item).CStr());
        painter->drawText(band, Qt::AlignCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, band.width()));
        painter->restore();
    }
    return drawn;
}

bool GQXQuelvarContactSheet::DrawItemFrame(Item* item, const QRect& cell, GQXDisplayContext& dc)
{
    QPainter* painter = dc.GetDC();
    if (!painter)
        return true;
    painter->save();
    // Light on the left and top edges, dark on the right and bottom, for a raised look.
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(cell.bottomLeft(), cell.topLeft());
    painter->drawLine(cell.topLeft(), cell.topRight());
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomRight(), cell.bottomLeft());
    painter->restore();
    if (Document() && Document()->IsSelected(item)) {
        painter->save();
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // The mark lies outside the cell, so a repaint limited to the cell would miss it;
        // RedrawItem widens its area for this.
        painter->drawRect(cell.adjusted(-2, -2, 1, 1));
        painter->restore();
    }
    return true;
}

// Repaints only the selection mark, not the picture or the name. Rectangle and pen width must
// match those in DrawItemFrame, or parts of an old mark stay visible.
void GQXQuelvarContactSheet::RedrawItem(Item* item)
{
    QRect cell;
    if (!GetItemRect(item, cell))
        return;
    QRect mark = cell.adjusted(-3, -3, 3, 3);
    if (!mark.intersects(viewport()->rect()))
        return;
    bool selected = Document()->IsSelected(item);
    DrawNow(mark, [&](GQXDisplayContext&, QPainter& painter) {
        painter.setPen(QPen(palette().color(selected ? QPalette::Highlight : QPalette::Button), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(-2, -2, 1, 1));
    });
}

bool GQXQuelvarContactSheet::InsertionIndexAt(const QPoint& point, int& index) const
{
    if (!Document() || Document()->ItemCount() == 0)
        return false;
    int c = Columns();
    int r1 = FirstVisibleRow(), r2 = r1 + VisibleRect().Height();
    int last = std::min((r2 + 1) * c - 1, Document()->ItemCount() - 1);
    for (int i = std::max(0, r1 * c); i <= last; ++i) {
        // Widened to the left and top, so the gap before an item belongs to it and means "insert
        // before this one".
        QRect cell = GetCellRect(i).adjusted(-kMargin, -kMargin, 0, 0);
        if (cell.contains(point)) {
            index = i;
            return true;
        }
        // At the end of a full row the cell is stretched to the right edge, and a point beyond the
        // item means the position after it. With 4 columns, the space right of item 3 gives 4.
        if (i > 0 && (i + 1) % c == 0) {
            cell.setRight(ClientRect().Width() - 2);
            if (cell.contains(point)) {
                index = i + 1;
                return true;
            }
        }
    }
    return false;
}

void GQXQuelvarContactSheet::DrawMarker(int index, bool erase)
{
    QRect cell = GetCellRect(index);
    // Halfway into the gap before the cell, clear of the picture and the frame.
    int x = cell.left() - kMargin / 2;
    QRect line(x, cell.top(), 1, cell.height());
    DrawNow(line, [&](GQXDisplayContext&, QPainter& painter) {
        // Erasing uses a solid line because it covers the dots wherever they fell.
        QPen pen(palette().color(erase ? QPalette::Button : QPalette::Highlight), 1,
                 erase ? Qt::SolidLine : Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(QPoint(x, cell.bottom()), QPoint(x, cell.top()));
    });
}

void GQXQuelvarContactSheet::DrawInsertionMarker(int index)
{
    DrawMarker(index, false);
}

void GQXQuelvarContactSheet::EraseInsertionMarker(int index)
{
    DrawMarker(index, true);
}

bool GQXQuelvarContactSheet::OnLButtonDown(GQPoint point, unsigned message, unsigned flags)
{
    bool capture = GQXContactSheet::OnLButtonDown(point, message, flags);
    int first = -1, last = -1;
    // Tested after the base class has handled the press: a reorder starts only without Shift or
    // Ctrl, on an item that is now the whole selection.
    if (Document() && !(flags & (kMouseShift | kMouseCtrl)) &&
        GetItemRangeInRect(QRect(point.x, point.y, 1, 1), first, last) && Document()->GetSelectedCount() == 1 &&
        Document()->Selection().front() == Document()->GetItem(last)) {
        reorderArmed_ = true;
        // Marker and source start out equal, which counts as no move.
        reorderSource_ = reorderMarker_ = last;
    }
    return capture;
}

void GQXQuelvarContactSheet::OnMouseMove(GQPoint point, unsigned flags)
{
    GQXContactSheet::OnMouseMove(point, flags);
    if (!Document())
        return;
    // Without a reorder, moving the mouse just sets the status text: the edit hint over an item,
    // the sheet's own text elsewhere.
    if (!reorderArmed_) {
        int first = -1, last = -1;
        if (GetItemRangeInRect(QRect(point.x, point.y, 1, 1), first, last)) {
            GQString hint;
            hint.LoadString(quelvarstrings::kEditHint);
            CurrentBrowseShell().SetStatusText(ContactSheetModel::kStatusPane, hint.CStr());
        } else {
            Document()->UpdateStatusText();
        }
        return;
    }
    int target = -1;
    // A point that names no position keeps the last marker, and an unchanged target avoids
    // repainting it.
    if (!InsertionIndexAt(QPoint(point.x, point.y), target) || target == reorderMarker_)
        return;
    // Inserting before the source or right after it leaves the order as it is. For source 2 these
    // are positions 2 and 3, and no marker is shown there.
    auto moves = [this](int index) { return index != reorderSource_ && index != reorderSource_ + 1; };
    if (moves(reorderMarker_))
        EraseInsertionMarker(reorderMarker_);
    reorderMarker_ = std::min(target, Document()->ItemCount());
    if (moves(reorderMarker_))
        DrawInsertionMarker(reorderMarker_);
}

void GQXQuelvarContactSheet::OnLButtonUp(GQPoint point, unsigned flags)
{
    GQXContactSheet::OnLButtonUp(point, flags);
    if (!reorderArmed_)
        return;
    EraseInsertionMarker(reorderMarker_);
    // Copied first, because Disarm sets both to -1. Disarming before MoveItem means that calls
    // back into this view during the move find no reorder running.
    int source = reorderSource_, marker = reorderMarker_;
    Disarm();
    if (Document())
        Document()->MoveItem(source, marker);
}

void GQXQuelvarContactSheet::StopAutoScroll()
{
    // Ends the reorder without moving anything; the marker must be erased while its index is still
    // known.
    if (reorderArmed_) {
        EraseInsertionMarker(reorderMarker_);
        Disarm();
    }
    GQXContactSheet::StopAutoScroll();
}

void GQXQuelvarContactSheet::Disarm()
{
    reorderArmed_ = false;
    reorderSource_ = reorderMarker_ = -1;
}

void GQXQuelvarContactSheet::ForgetItem(Item* item)
{
    GQXContactSheet::ForgetItem(item);
    // The reorder is held as positions, which may no longer fit once an item leaves, so it is
    // dropped whichever item went.
    if (reorderArmed_)
        Disarm();
}
