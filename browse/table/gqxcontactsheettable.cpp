/*
 * Lays out, draws and handles input for a sheet shown as rows under a column header. A document
 * change marks the columns stale; the next size calculation or drawing rebuilds them from the
 * virtual id list. The extent and visible rectangles mix units, pixels across and rows down, so
 * vertical values need the row height to become pixels. Drawing, hit tests and band selection
 * share one row geometry. A press is tried as a row, then as a column border, then as the start of
 * a band, and mouseMode_ carries the last two through the moves to the release.
 */
#include "gqxcontactsheettable.h"

#include "gqxcontactsheetdocument.h"
#include "thumbnaildrawing.h"

#include "framework/display/feedbackdrawing.h"
#include "framework/display/gqxdisplaycontext.h"
#include "framework/display/gqxscreenxdc.h"
#include "framework/text/gqrectconvert.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/image/gqximage.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace {

using namespace quelvarstrings;

// An entry's position in kColumns is its column id, so entries must not be reordered or inserted
// in the middle.
struct ColumnSpec {
    unsigned title;
    int width;
    bool right;
};

// Titles are string ids (0: none), widths in pixels; in column order.
constexpr ColumnSpec kColumns[] = {
    {kHeadingFormat, 150, false},  {kHeadingDepth, 150, false},         {kHeadingPixelSize, 75, false},
    {kHeadingSize, 75, true},      {kHeadingUpdatedDate, 75, false},    {kHeadingCreated, 75, false},
    {0, 150, false},               {kHeadingCameraId, 50, false},       {kHeadingMake, 75, false},
    {kHeadingComment, 200, false}, {kHeadingName, 150, false},          {kHeadingPanorama, 50, true},
    {kHeadingSequence, 50, true},  {kHeadingFileLocation, 150, false},  {kHeadingFlash, 50, false},
    {kHeadingMacro, 50, false},    {kHeadingQuality, 75, false},        {kHeadingReadOnly, 75, false},
    {kHeadingPicture, 40, false},
};

// Key codes as OnKeyDown receives them; they are not Qt::Key values, where Up, for one, is
// 0x01000013.
constexpr int kKeyReturn = 0x0D;
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;

// Rows are measured and drawn with this same font; a different one in either place would make
// texts misfit the row height.
QFont MenuFont()
{
    return QApplication::font("QMenu");
}

} // namespace

bool GQXContactSheetTable::ColumnFor(int id, Column& column)
{
    // This is also the array bound: kColumns has 19 entries, ids 0 to 18, and the picture column
    // is the last.
    if (id < 0 || id > kPictureColumn)
        return false;
    const ColumnSpec& spec = kColumns[id];
    column.id = id;
    column.width = spec.width;
    column.right = spec.right;
    column.title = "";
    if (spec.title)
        column.title.LoadString(spec.title);
    return true;
}

GQXContactSheetTable::GQXContactSheetTable()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Ids that ColumnFor refuses are skipped, so a place in columns_ need not match the place in the
// id list. Widths start again from their defaults.
void GQXContactSheetTable::BuildColumns()
{
    columns_.clear();
    for (int32_t id : GetColumnIds()) {
        Column column;
        if (ColumnFor(id, column))
            columns_.push_back(column);
    }
}

// Building waits until here because GetColumnIds is virtual: called from the constructor, it would
// give this class's empty list instead of a derived one.
void GQXContactSheetTable::EnsureColumns()
{
    if (!columnsStale_)
        return;
    BuildColumns();
    columnsStale_ = false;
}

void GQXContactSheetTable::OnDocumentChanged()
{
    GQXContactSheet::OnDocumentChanged();
    // Set before RecalcSizes, which rebuilds the columns. With no document it returns early and
    // the flag stays set for later.
    columnsStale_ = true;
    RecalcSizes();
}

void GQXContactSheetTable::RecalcSizes()
{
    if (!document_)
        return;
    EnsureColumns();
    QFontMetrics metrics(MenuFont());
    int dpi = std::max(1, logicalDpiY());
    // The text height is scaled from 72 dpi to the widget's: ascent 12, descent 3 and 96 dpi give
    // 16 * 96 / 72 = 21, plus 4 is 25. A picture column raises that to 36.
    rowHeight_ = (metrics.ascent() + metrics.descent() + 1) * dpi / 72 + 4;
    bool picture = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.id == kPictureColumn; });
    if (picture)
        rowHeight_ = std::max(rowHeight_, 36);
    headerHeight_ = rowHeight_;
    // The header takes its strip first: a client height of 400 with rows of 25 leaves (400 - 25) /
    // 25 = 15 whole rows, and a very low window still counts one.
    int visibleRows = std::max(1, (ClientRect().Height() - headerHeight_) / rowHeight_);
    int widths = std::accumulate(columns_.begin(), columns_.end(), 0, [](int s, const Column& c) { return s + c.width; });
    // Across, the extent is in pixels with 50 to spare after the last column; down, it is the
    // number of items. Both are capped at 32767 to fit int16_t.
    SetExtent(GQRect {0, 0, int16_t(std::min(widths + 50, 32767)), int16_t(std::min(document_->ItemCount(), 32767))});
    // The visible rectangle starts at 0, 0 again, so each recalculation gives up the scroll
    // position.
    SetVisible(GQRect {0, 0, int16_t(ClientRect().Width()), int16_t(visibleRows)});
    UpdateScrollSizes();
}

void GQXContactSheetTable::RecalcLayout()
{
    RecalcSizes();
    Invalidate();
}

// The mode is ignored: the table has a single layout, and only its sizes are worked out again.
void GQXContactSheetTable::SetViewMode(int)
{
    RecalcSizes();
    Invalidate();
}

QRect GQXContactSheetTable::GetRowRect(int position) const
{
    int top = (position - FirstVisibleRow()) * rowHeight_;
    // Rows above the first visible one get no header offset. With rows of 25 and row 10 first, row
    // 9 lies at -25, outside the window; with the offset it would lie at 0, over the header.
    if (position >= FirstVisibleRow())
        top += headerHeight_;
    return QRect(0, top, std::max(0, int(VisibleRect().right)), rowHeight_);
}

bool GQXContactSheetTable::GetItemRangeInRect(const QRect& rect, int& first, int& last) const
{
    first = -1;
    if (!document_ || document_->ItemCount() == 0)
        return false;
    // The visible bottom is one past the last whole row, so a row cut off by the window's lower
    // edge is still tested.
    int to = std::min(int(VisibleRect().bottom), document_->ItemCount() - 1);
    for (int p = std::max(0, FirstVisibleRow()); p <= to; ++p)
        if (GetRowRect(p).intersects(rect)) {
            if (first < 0)
                first = p;
            last = p;
        }
    return first != -1;
}

int GQXContactSheetTable::ColumnLeft(std::size_t index) const
{
    // Columns start one pixel left of the client area, so widths 150, 75 and 75 begin at -1, 149
    // and 224 when unscrolled. An index equal to the column count gives the right edge of the last
    // one.
    int x = -1 - VisibleRect().left;
    for (std::size_t i = 0; i < index && i < columns_.size(); ++i)
        x += columns_[i].width;
    return x;
}

void GQXContactSheetTable::Draw(GQXDisplayContext& dc, const GQRect& rect)
{
    if (!document_)
        return;
    EnsureColumns();
    QRect update = ToQRect(rect);
    QPainter* painter = dc.GetDC();
    if (painter)
        painter->fillRect(update, palette().color(QPalette::Base));
    if (update.top() < headerHeight_)
        DrawHeader(QRect(update.left(), 0, update.width(), headerHeight_), dc);
    int first = (update.top() - headerHeight_) / rowHeight_ + FirstVisibleRow();
    // QRect::bottom is inclusive, hence the 1. With rows of 25, row 10 first and an update from 0
    // to 99, first is 9 and last is 13; both lie just outside the update, at -25 and 100.
    int last = (update.bottom() + 1 - headerHeight_) / rowHeight_ + FirstVisibleRow();
    if (last < 0 || first > document_->ItemCount())
        return;
    // An update that reaches into the header can give -1 when the table is at its top.
    first = std::max(first, 0);
    // Rows past the update rectangle show nothing of it: the walk stops there.
    for (int p = first; p <= last && p < document_->ItemCount(); ++p) {
        Item* item = document_->GetItem(p);
        QRect row = GetRowRect(p);
        DrawItemFrame(item, row, dc);
        DrawItemImage(item, row, dc);
    }
}

void GQXContactSheetTable::DrawHeader(const QRect& rect, GQXDisplayContext& dc)
{
    QPainter* painter = dc.GetDC();
    if (!painter)
        return;
    painter->save();
    painter->setFont(MenuFont());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        int left = ColumnLeft(i), right = left + columns_[i].width;
        if (right < rect.left())
            continue;
        // Columns run left to right, so the first one past the rectangle ends the loop, while
        // those before it are only skipped.
        if (left > rect.right())
            break;
        QRect cell(QPoint(left, rect.top()), QPoint(right - 1, rect.bottom()));
        painter->setPen(Qt::black);
        painter->setBrush(palette().color(QPalette::Button));
        // QPainter outlines a rectangle one pixel wider and higher than its size, so it is shrunk
        // to stay inside the cell.
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
        QRect inner = cell.adjusted(1, 1, -1, -1);
        painter->setPen(palette().color(QPalette::Light));
        painter->drawLine(inner.bottomLeft(), inner.topLeft());
        painter->drawLine(inner.topLeft(), inner.topRight());
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawLine(inner.topRight(), inner.bottomRight());
        painter->drawLine(inner.bottomRight(), inner.bottomLeft());
        painter->setPen(palette().color(QPalette::WindowText));
        QRect text = inner.adjusted(1, 1, -1, -1);
        QString title = QString::fromUtf8(columns_[i].title.CStr());
        painter->drawText(text, Qt::AlignBottom | Qt::TextSingleLine | (columns_[i].right ? Qt::AlignRight : Qt::AlignLeft),
                          painter->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

// Draws the row's cells and returns true only if each of them had something to show; a missing
// text or thumbnail leaves its cell blank and the others are still drawn.
bool GQXContactSheetTable::DrawItemImage(Item* item, const QRect& row, GQXDisplayContext& dc)
{
    QPainter* painter = dc.GetDC();
    if (!painter)
        return false;
    bool selected = document_ && document_->IsSelected(item);
    QColor text = palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    QColor back = palette().color(selected ? QPalette::Highlight : QPalette::Base);
    bool complete = true;
    painter->save();
    painter->setFont(MenuFont());
    // Cells fill the whole row, columns or not, so a selected row shows across.
    painter->fillRect(row, back);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        QRect cell(ColumnLeft(i), row.top(), column.width, row.height());
        cell.adjust(2, 2, -2, -2);
        if (column.id == kPictureColumn) {
            QRect box(cell.left(), cell.top(), column.width, cell.height());
            // DrawThumbnail stands first so that it runs even when an earlier cell has already
            // made complete false.
            complete = DrawThumbnail(item, box, dc) && complete;
            continue;
        }
        GQString value;
        if (!ContactSheetModel::FormatColumnText(column.id, item, value)) {
            complete = false;
            continue;
        }
        painter->setPen(text);
        painter->drawText(cell, Qt::AlignBottom | Qt::TextSingleLine | (column.right ? Qt::AlignRight : Qt::AlignLeft),
                          painter->fontMetrics().elidedText(QString::fromUtf8(value.CStr()), Qt::ElideRight,
                                                            cell.width()));
    }
    painter->restore();
    return complete;
}

bool GQXContactSheetTable::DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc)
{
    // Takes only an image that is already loaded; without one the cell keeps its background and
    // the result is false.
    GQXImage* image = item->GetLoadedImage();
    QPainter* painter = dc.GetDC();
    if (!image || !painter)
        return false;
    QRect fitted = FitRect(box, image->Width(), image->Height());
    if (dc.DrawImageAt(ToGQRect(fitted), image, nullptr) != 0)
        return false;
    painter->save();
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(fitted.bottomLeft(), fitted.topLeft());
    painter->drawLine(fitted.topLeft(), fitted.topRight());
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(fitted.topRight(), fitted.bottomRight());
    painter->drawLine(fitted.bottomRight(), fitted.bottomLeft());
    painter->restore();
    return true;
}

void GQXContactSheetTable::InvalidateItem(Item* item)
{
    QRect row;
    if (!GetItemRect(item, row) || !row.intersects(viewport()->rect()))
        return;
    // Draws the row at once instead of waiting for a paint event, and repeats only the cells.
    DrawNow(row, [&](GQXDisplayContext& dc, QPainter&) { DrawItemImage(item, row, dc); });
}

// Works in unscrolled coordinates and takes the first border within 3 pixels: with widths 150 and
// 75, x = 152 gives column 0. The minimum comes back in client coordinates and is the column's
// left edge, or 150 pixels further for the Name column, which therefore can't be dragged narrower
// than that or dropped.
int GQXContactSheetTable::BorderAt(const QPoint& point, int& minimum) const
{
    if (point.y() > headerHeight_ + 1)
        return -1;
    int x = point.x() + VisibleRect().left;
    int right = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        int left = right;
        right += columns_[i].width;
        int d = right - x;
        if (d > -4 && d < 4) {
            minimum = left - VisibleRect().left + (columns_[i].id == kNameColumn ? kNameMinimum : 0);
            return int(i);
        }
    }
    return -1;
}

int GQXContactSheetTable::ResizeX() const
{
    return std::max(bandEnd_.x(), resizeMinimum_);
}

// The line is inverted, so a second call at the same place removes it. Calls must come in pairs,
// and bandEnd_ may change only between the removal and the next drawing.
void GQXContactSheetTable::DrawResizeLine()
{
    int x = ResizeX();
    DrawFeedbackLine(this, GQPoint {int16_t(x), 0}, GQPoint {int16_t(x), int16_t(ClientRect().Height())},
                     kFeedbackInvert, 1);
}

bool GQXContactSheetTable::OnSetCursor(GQPoint point, unsigned)
{
    int minimum = 0;
    // While a border is dragged the split cursor stays, even when the pointer leaves the header.
    if (IsResizing() || BorderAt(QPoint(point.x, point.y), minimum) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
        return true;
    }
    viewport()->setCursor(Qt::ArrowCursor);
    return true;
}

bool GQXContactSheetTable::OnLButtonDown(GQPoint point, unsigned, unsigned flags)
{
    if (!document_)
        return false;
    setFocus();
    int first = -1, last = -1;
    // A one-pixel rectangle meets at most one row, so first and last are equal. A press on no row
    // resets currentRow_ to -1.
    currentRow_ = GetItemRangeInRect(QRect(point.x, point.y, 1, 1), first, last) ? last : -1;
    if (currentRow_ >= 0) {
        PressItem(currentRow_, flags);
        return false;
    }
    int minimum = 0;
    int border = BorderAt(QPoint(point.x, point.y), minimum);
    if (border >= 0) {
        resizeColumn_ = border;
        resizeMinimum_ = minimum;
        mouseMode_ = kResizing;
        bandStart_ = bandEnd_ = QPoint(point.x, point.y);
        viewport()->setCursor(Qt::SplitHCursor);
        DrawResizeLine();
        return true;
    }
    mouseMode_ = kBand;
    StartBand(point, flags);
    return true;
}

void GQXContactSheetTable::OnMouseMove(GQPoint point, unsigned)
{
    if (mouseMode_ == kResizing) {
        DrawResizeLine();
        // The line may go at most 20 pixels past the window's right edge; ResizeX holds the lower
        // limit.
        bandEnd_ = QPoint(std::min(int(point.x), ClientRect().Width() + 20), point.y);
        DrawResizeLine();
        return;
    }
    if (mouseMode_ == kBand)
        TrackBand(point, 4, rowHeight_, document_->ItemCount());
}

void GQXContactSheetTable::OnLButtonUp(GQPoint point, unsigned flags)
{
    dragArmed_ = false;
    if (mouseMode_ == kResizing) {
        mouseMode_ = 0;
        viewport()->setCursor(Qt::ArrowCursor);
        DrawResizeLine();
        Column& column = columns_[std::size_t(resizeColumn_)];
        // The 1 undoes ColumnLeft's offset, so the old border is in the same coordinates as
        // ResizeX, which uses the last move and not the release point.
        int oldRight = ColumnLeft(std::size_t(resizeColumn_)) + 1 + column.width;
        int move = ResizeX() - oldRight;
        // A shift of 4 pixels or less counts as a click and changes nothing.
        if (move > 4 || move < -4) {
            GQRect before = VisibleRect();
            // Must run before RecalcSizes, since it relies on the scroll position from which the
            // pixels on screen were drawn.
            ScrollHeader(oldRight - 1, move);
            // A column left with 3 pixels or less is dropped. At width 75, a move of -72 removes
            // it, while -71 leaves it 4 wide.
            if (-move >= column.width - 3) {
                // Copied because erasing ends the life of what column refers to, and
                // OnColumnRemoved still needs it.
                Column removed = column;
                columns_.erase(columns_.begin() + resizeColumn_);
                OnColumnRemoved(removed);
            } else {
                column.width += move;
            }
            RecalcSizes();
            // A recalculation scrolls back to the top-left corner.
            if (VisibleRect().left != before.left || VisibleRect().top != before.top)
                Invalidate();
        }
        resizeColumn_ = -1;
        return;
    }
    if (mouseMode_ != kBand || !document_) {
        mouseMode_ = 0;
        return;
    }
    mouseMode_ = 0;
    // The visible height is in rows, so it is multiplied into pixels here.
    ReleaseBand(flags, rowHeight_, 1, VisibleRect().Height() * rowHeight_);
}

void GQXContactSheetTable::ScrollHeader(int x, int move)
{
    QRect client = viewport()->rect();
    ScrollWindow(move, 0, QRect(QPoint(x, 0), client.bottomRight()));
    // The resized column's cells are laid out anew (right-aligned and
    // shortened texts), and the header strip around the new border.
    int left = std::min(ColumnLeft(std::size_t(resizeColumn_)), x + move);
    // With the column's left edge at 149, x = 224 and a move of 35, the strip redrawn runs from
    // 149 to 264; with a move of -20 it runs from 149 to 229.
    int right = std::max(x, x + move);
    Invalidate(ToGQRect(QRect(QPoint(left, 0), QPoint(right + 5, client.bottom()))));
    Invalidate(ToGQRect(QRect(0, 0, client.width(), headerHeight_)));
}

// Shift takes the touched rows out of the selection, otherwise they are added; rows outside the
// band keep their state. Both first and last are included.
void GQXContactSheetTable::SelectInBand(const QRect& band, int first, int last, unsigned flags)
{
    for (int p = first; p <= last; ++p) {
        if (!GetRowRect(p).intersects(band))
            continue;
        Item* item = document_->GetItem(p);
        if (flags & kMouseShift) {
            if (document_->IsSelected(item))
                document_->Deselect(item);
        } else {
            document_->Select(item);
        }
    }
}

// The search ends at the Name column, so a table without that column ignores double clicks.
void GQXContactSheetTable::OnLButtonDblClk(GQPoint point, unsigned, unsigned)
{
    if (!document_)
        return;
    int left = 0;
    for (const Column& column : columns_) {
        int right = left + column.width;
        if (column.id == kNameColumn) {
            if (left - 1 < point.x && point.x < right - 1)
                document_->EditSelectedItems();
            return;
        }
        left = right;
    }
}

void GQXContactSheetTable::OnKeyDown(int key, int, unsigned)
{
    if (!document_ || document_->ItemCount() == 0)
        return;
    if (key == kKeyReturn) {
        document_->EditSelectedItems();
        return;
    }
    if (key == kKeyUp) {
        // With no current row (-1) Up does nothing, while Down goes to row 0. Neither wraps around
        // at the ends.
        if (currentRow_ <= 0)
            return;
        --currentRow_;
    } else if (key == kKeyDown) {
        if (currentRow_ >= document_->ItemCount() - 1)
            return;
        ++currentRow_;
    } else {
        return;
    }
    document_->SelectNone();
    document_->Select(document_->GetItem(currentRow_));
}
