/*
 * Shows a document's items as a scrolling grid of thumbnails and turns mouse and keyboard input
 * into selection changes on that document. Scroll positions count columns and rows rather than
 * pixels, and ComputeGrid derives the grid that drawing, hit testing and arrow keys share. Drawing
 * never waits for a thumbnail: Draw and InvalidateItem put unfinished items into pending_, and
 * OnIdle works through that queue one item at a time. The queue and document_ are plain pointers,
 * so DetachDocument and ForgetItem must be called before what they point to goes away.
 */
#include "gqxcontactsheet.h"

#include "contactsheetprint.h"
#include "gqxcontactsheetdocument.h"
#include "thumbnaildrawing.h"

#include "browse/model/thumbnailcache.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/display/feedbackdrawing.h"
#include "framework/display/gqxscreenxdc.h"
#include "framework/text/gqpathstring.h"
#include "framework/text/gqrectconvert.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/image/gqximage.h"
#include "platform/docview/application.h"
#include "platform/docview/commandupdate.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// These are the virtual-key codes of Windows, which OnKeyDown expects in place of Qt's key values.
constexpr int kKeyReturn = 0x0D;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;

int VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kKeyReturn;
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Down:
        return kKeyDown;
    // Zero tells keyPressEvent to pass the key on to the base class.
    default:
        return 0;
    }
}

} // namespace

GQXContactSheet::GQXContactSheet() : GQXView(Scrolling::OwnBars)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    OnCommand(ContactSheetPrint::kCmdFilePrint, [this] { ContactSheetPrint::OnFilePrint(*this); });
    OnUpdateCommand(ContactSheetPrint::kCmdFilePrint,
                    [this](platform::CommandUpdate& u) { u.Enable(ContactSheetPrint::CanPrint(*this)); });
}

GQXContactSheet::~GQXContactSheet()
{
    // The document is told, so that it doesn't keep a pointer to a dead view. After DetachDocument
    // the pointer is null and the call is skipped.
    if (document_)
        document_->ViewDestroyed(this);
}

void GQXContactSheet::DetachDocument()
{
    document_ = nullptr;
    // The queued items belong to the document being detached, so the pointers must go with it.
    pending_.clear();
}

void GQXContactSheet::SetDocument(GQXContactSheetDocument* document)
{
    document_ = document;
    RecalcSizes();
}

void GQXContactSheet::OnDocumentChanged()
{
    // A document given earlier through SetDocument is kept; only an empty pointer is filled from
    // the framework's document.
    if (!document_)
        document_ = dynamic_cast<GQXContactSheetDocument*>(GetDocument());
    RecalcSizes();
}

void GQXContactSheet::SetCellSize(int boxWidth, int boxHeight, int cellWidth, int cellHeight)
{
    box_ = QSize(boxWidth, boxHeight);
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
}

void GQXContactSheet::SetThumbnailSize(int mode)
{
    // Mode 1 gives a box of 96 in a cell of 202; every other value gives 48 in 138.
    if (mode == 1)
        SetCellSize(96, 96, 202, 202);
    else
        SetCellSize(48, 48, 138, 138);
}

void GQXContactSheet::SetViewMode(int mode)
{
    SetThumbnailSize(mode);
    ComputeGrid();
    RecalcSizes();
    UpdateScrollSizes();
    Invalidate();
}

// A window of 800 x 600 with cells of 138 holds 5 columns and 4 full rows; 23 items then need (23
// + 4) / 5 = 5 rows. At least one column is kept even in a tiny window, because GetCellRect
// divides by columns_. An empty document gives zero rows.
void GQXContactSheet::ComputeGrid()
{
    if (!document_)
        return;
    columns_ = std::max(1, ClientRect().Width() / std::max(1, cellWidth_));
    visibleRows_ = std::max(1, ClientRect().Height() / std::max(1, cellHeight_));
    totalRows_ = (document_->ItemCount() + columns_ - 1) / columns_;
    visibleRows_ = std::min(visibleRows_, totalRows_);
}

// Recomputes the grid and moves the visible range so that the item at the top left stays in view.
// With 5 columns and row 4 on top that is item 20; after widening to 8 columns, the top becomes 20
// / 8 = 2, the row of items 16 to 23.
void GQXContactSheet::RecalcSizes()
{
    if (!document_)
        return;
    GQRect old = VisibleRect();
    // Has to be taken from the old visible range, before the new column count applies.
    int firstItem = old.Width() * old.top;
    ComputeGrid();
    SetExtent(GQRect {0, 0, int16_t(columns_), int16_t(std::min(totalRows_, 32767))});
    GQRect v = old;
    v.right = int16_t(v.left + columns_);
    if (visibleRows_ == totalRows_) {
        v.top = 0;
        v.bottom = int16_t(visibleRows_);
    } else {
        int top = firstItem / columns_;
        int bottom = top + visibleRows_;
        // Near the end the range is pushed back, so that the window stays full of rows instead of
        // showing blank space below the last.
        if (bottom > totalRows_) {
            bottom = totalRows_;
            top = totalRows_ - visibleRows_;
        }
        v.top = int16_t(top);
        v.bottom = int16_t(bottom);
    }
    SetVisible(v);
}

void GQXContactSheet::RecalcLayout()
{
    RecalcSizes();
    UpdateScrollSizes();
    Invalidate();
    setFocus();
}

// Returns viewport pixels. Rows above the first visible one get negative coordinates, which band
// selection relies on. With cells of 138 and 5 columns, position 7 is column 2, row 1, and its
// right and bottom edges are 413 and 275 when nothing is scrolled.
QRect GQXContactSheet::GetCellRect(int position) const
{
    int column = position % columns_;
    int row = position / columns_ - FirstVisibleRow();
    return QRect(QPoint(column * cellWidth_ + kMargin, row * cellHeight_ + kMargin),
                 QPoint(column * cellWidth_ + cellWidth_ - 1, row * cellHeight_ + cellHeight_ - 1));
}

// False means no document or an item that isn't displayed. True doesn't mean visible, since the
// cell may lie outside the window.
bool GQXContactSheet::GetItemRect(const Item* item, QRect& rect) const
{
    if (!document_)
        return false;
    int position = document_->IndexInDisplay(item);
    if (position < 0)
        return false;
    rect = GetCellRect(position);
    return true;
}

// The + 1 makes up for QRect's right and bottom being the last pixel inside.
QRect GQXContactSheet::CenteredBox(const QRect& cell) const
{
    // Centring as the framework's rectangles do: divisions truncate toward zero.
    int left = (cell.left() + cell.right() + 1) / 2 - box_.width() / 2;
    int top = (cell.top() + cell.bottom() + 1) / 2 - box_.height() / 2;
    return QRect(left, top, box_.width(), box_.height());
}

// Gives the lowest and highest position whose cells touch rect; cells in between need not touch
// it, so SelectInBand tests them again. Only rows on screen are searched.
bool GQXContactSheet::GetItemRangeInRect(const QRect& rect, int& first, int& last) const
{
    first = -1;
    if (!document_ || document_->ItemCount() == 0)
        return false;
    int from = std::max(0, columns_ * FirstVisibleRow());
    // bottom is exclusive, so the extra row takes in the one that is partly visible. With bottom 4
    // and 5 columns, the search ends at position 24.
    int to = std::min((VisibleRect().bottom + 1) * columns_ - 1, document_->ItemCount() - 1);
    for (int p = from; p <= to; ++p)
        if (GetCellRect(p).intersects(rect)) {
            if (first < 0)
                first = p;
            last = p;
        }
    return first != -1;
}

void GQXContactSheet::Draw(GQXDisplayContext& dc, const GQRect& rect)
{
    GQXWaitCursor wait;
    if (!document_)
        return;
    QRect update = ToQRect(rect);
    DrawItemBackground(update, dc);
    // The queue is rebuilt on each paint, in display order, so OnIdle starts with what comes first
    // on the sheet.
    pending_.clear();
    int count = document_->ItemCount();
    for (int p = columns_ * FirstVisibleRow(); p < count; ++p) {
        Item* item = document_->GetItem(p);
        QRect cell = GetCellRect(p);
        if (!cell.intersects(update)) {
            // Not painted now; queued so that its thumbnail is made ahead of scrolling.
            if (!item->GetLoadedImage() && cell.top() > update.bottom())
                pending_.push_back(item);
            continue;
        }
        // If the frame reports false, the image isn't tried and the item is queued right away.
        if (!DrawItemFrame(item, cell, dc) || !DrawItemImage(item, cell, dc))
            pending_.push_back(item);
    }
}

bool GQXContactSheet::DrawItemImage(Item* item, const QRect& cell, GQXDisplayContext& dc)
{
    return DrawThumbnail(item, CenteredBox(cell), dc);
}

bool GQXContactSheet::DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc)
{
    return DrawFittedThumbnail(item, box, dc, true);
}

// Paints straight into the window's surface, outside a paint event. The context must be detached
// before the painter ends, and SurfaceChanged comes last, when the pixels are complete. Without a
// surface, paint is never called, so callers must preset their result to false.
void GQXContactSheet::DrawNow(const QRect& area, const std::function<void(GQXDisplayContext&, QPainter&)>& paint)
{
    QImage* surface = WindowSurface();
    if (!surface)
        return;
    QPainter painter(surface);
    GQXScreenXDC dc;
    dc.Attach(&painter);
    paint(dc, painter);
    dc.Detach();
    painter.end();
    SurfaceChanged(area);
}

// Repaints the item's cell at once rather than marking it for later. An item that isn't displayed
// is ignored, and one without a finished thumbnail joins the queue, but only once.
void GQXContactSheet::InvalidateItem(Item* item)
{
    QRect cell;
    if (!GetItemRect(item, cell))
        return;
    // The whole cell, as Draw draws it: its frame and caption stay.
    bool drawn = false;
    DrawNow(cell, [&](GQXDisplayContext& dc, QPainter&) {
        DrawItemBackground(cell, dc);
        drawn = DrawItemFrame(item, cell, dc) && DrawItemImage(item, cell, dc);
    });
    if (!drawn && std::find(pending_.begin(), pending_.end(), item) == pending_.end())
        pending_.push_back(item);
}

void GQXContactSheet::ForgetItem(Item* item)
{
    pending_.erase(std::remove(pending_.begin(), pending_.end(), item), pending_.end());
    // The anchor is a position, and positions may shift when an item leaves, so the next Shift
    // press starts a new range.
    anchor_ = -1;
}

// Handles only the front item per call, which keeps the window responsive. An item whose thumbnail
// was requested but isn't ready stays in front and is tried again at the next idle.
void GQXContactSheet::OnIdle()
{
    if (!document_ || !isEnabled() || pending_.empty())
        return;
    Item* item = pending_.front();
    QRect cell;
    if (!GetItemRect(item, cell)) {
        pending_.erase(pending_.begin());
        return;
    }
    // For a visible item only the thumbnail box is repainted, as frame and caption are already
    // there. Off screen it's enough to know whether the thumbnail exists.
    bool shown = cell.intersects(viewport()->rect());
    bool drawn = false;
    if (shown) {
        QRect box = CenteredBox(cell);
        DrawNow(box, [&](GQXDisplayContext& dc, QPainter&) { drawn = DrawThumbnail(item, box, dc); });
    } else {
        drawn = HasThumbnail(item);
    }
    // A thumbnail that cannot be made keeps its placeholder; ahead of
    // scrolling, making stops once the thumbnail cache is full.
    if (drawn || !document_->RequestThumbnail(item) || (!shown && ThumbnailCache::Shared().IsFull()))
        pending_.erase(pending_.begin());
    if (!pending_.empty())
        platform::Application::RequestPromptIdle();
}

void GQXContactSheet::OnLButtonDblClk(GQPoint, unsigned, unsigned)
{
    if (document_)
        document_->EditSelectedItems();
}

// Makes the selection match the range, whichever end comes first: anchor 7 and press 3 select 3 to
// 7. Selected items outside the range are deselected, hence the walk over the whole sheet.
void GQXContactSheet::SelectRange(int from, int to)
{
    int low = std::min(from, to), high = std::max(from, to);
    for (int p = 0; p < document_->ItemCount(); ++p) {
        Item* item = document_->GetItem(p);
        if (p >= low && p <= high)
            document_->Select(item);
        else if (document_->IsSelected(item))
            document_->Deselect(item);
    }
}

// A press on an item changes the selection and returns false; a press on empty space starts a
// rubber band and returns true.
bool GQXContactSheet::OnLButtonDown(GQPoint point, unsigned, unsigned flags)
{
    if (!document_)
        return false;
    int first = -1, last = -1;
    if (!GetItemRangeInRect(QRect(point.x, point.y, 1, 1), first, last)) {
        StartBand(point, flags);
        setFocus();
        return true;
    }
    PressItem(last, flags);
    setFocus();
    return false;
}

void GQXContactSheet::StartBand(GQPoint point, unsigned flags)
{
    // With Shift the band adds to or toggles the existing selection instead of replacing it.
    if (!(flags & kMouseShift))
        document_->SelectNone();
    bandActive_ = true;
    bandStart_ = bandEnd_ = QPoint(point.x, point.y);
    DrawRubberBand();
}

// Ctrl toggles one item and wins over Shift, and Shift selects from the anchor. A plain press on a
// selected item changes nothing, so a group stays together when a drag begins.
void GQXContactSheet::PressItem(int p, unsigned flags)
{
    // A Shift press leaves the anchor in place, so repeated Shift presses all stretch from the
    // same item.
    if (!(flags & kMouseShift) || anchor_ == -1)
        anchor_ = p;
    Item* item = document_->GetItem(p);
    if (flags & kMouseCtrl) {
        if (document_->IsSelected(item))
            document_->Deselect(item);
        else
            document_->AddToSelection(item);
    } else if (flags & kMouseShift) {
        SelectRange(anchor_, p);
    } else if (!document_->IsSelected(item)) {
        document_->SelectNone();
        document_->Select(item);
    }
    dragArmed_ = true;
}

QRect GQXContactSheet::BandRect() const
{
    return QRect(bandStart_, bandEnd_).normalized();
}

// The band is drawn by inverting, so a second call with the same corners erases it. Each change of
// the corners must therefore sit between two calls.
void GQXContactSheet::DrawRubberBand()
{
    QRect r = QRect(bandStart_, bandEnd_).normalized();
    DrawFeedbackRectangle(this, ToGQRect(r.adjusted(0, 0, 1, 1)), kFeedbackInvert, 1);
}

void GQXContactSheet::OnMouseMove(GQPoint point, unsigned)
{
    if (bandActive_)
        TrackBand(point, 2, cellHeight_, totalRows_);
}

// Erases the band, scrolls one row when the pointer is at the top or bottom edge, and draws it
// again. Erasing has to come before ScrollBy, while the old pixels are still in place.
void GQXContactSheet::TrackBand(GQPoint point, int edge, int rowHeight, int rows)
{
    DrawRubberBand();
    int x = std::clamp(int(point.x), 0, ClientRect().Width());
    int y = point.y;
    if (y < edge) {
        if (FirstVisibleRow() == 0) {
            y = 0;
        } else {
            ScrollBy(0, -1);
            bandStart_.ry() += rowHeight;
        }
    } else if (y >= ClientRect().Height() - edge) {
        if (VisibleRect().bottom >= rows) {
            y = ClientRect().Height();
        } else {
            ScrollBy(0, 1);
            // The start corner moves with the content. With rows of 138, a start at y 50 becomes
            // -88 after scrolling down one row; ReleaseBand reads such values as rows that left
            // the window.
            bandStart_.ry() -= rowHeight;
        }
    }
    bandEnd_ = QPoint(x, y);
    DrawRubberBand();
}

void GQXContactSheet::OnLButtonUp(GQPoint, unsigned flags)
{
    dragArmed_ = false;
    if (bandActive_ && document_)
        ReleaseBand(flags, cellHeight_, columns_, visibleRows_ * cellHeight_ + kMargin);
}

// Erases the band and selects what it covers. GetItemRangeInRect sees only rows on screen, so the
// range is widened for the parts of the band beyond the window, then checked cell by cell in
// SelectInBand.
void GQXContactSheet::ReleaseBand(unsigned flags, int rowHeight, int perRow, int limit)
{
    QRect band = BandRect();
    DrawRubberBand();
    bandActive_ = false;
    int first = -1, last = -1;
    if (!GetItemRangeInRect(band, first, last))
        return;
    // Rows scrolled away under the band count too.
    int count = document_->ItemCount();
    // With rows of 138, a band top of -88 adds 1 - 0 = 1 row and a top of -200 adds 1 + 1 = 2
    // rows.
    if (first > 0 && band.top() < 0)
        first = std::max(0, first - (1 - band.top() / rowHeight) * perRow);
    // The same at the lower end: a band reaching 100 pixels past limit adds 100 / 138 + 1 = 1 row,
    // capped at the last item.
    if (last < count - 1 && band.bottom() + 1 > limit)
        last = std::min(count - 1, last + ((band.bottom() + 1 - limit) / rowHeight + 1) * perRow);
    SelectInBand(band, first, last, flags);
}

void GQXContactSheet::SelectInBand(const QRect& band, int first, int last, unsigned flags)
{
    for (int p = first; p <= last; ++p) {
        if (!GetCellRect(p).intersects(band))
            continue;
        Item* item = document_->GetItem(p);
        // With Shift, items that were already selected are dropped, so a band over a mixed group
        // inverts it.
        if ((flags & kMouseShift) && document_->IsSelected(item))
            document_->Deselect(item);
        else
            document_->Select(item);
    }
}

void GQXContactSheet::keyPressEvent(QKeyEvent* event)
{
    if (int key = VirtualKey(event->key())) {
        unsigned flags = 0;
        if (event->modifiers() & Qt::ShiftModifier)
            flags |= kMouseShift;
        if (event->modifiers() & Qt::ControlModifier)
            flags |= kMouseCtrl;
        OnKeyDown(key, 1, flags);
        return;
    }
    GQXView::keyPressEvent(event);
}

// Acts only on a single selected item. With none selected an arrow key selects the first item and
// Return does nothing; with several selected, every key is ignored.
void GQXContactSheet::OnKeyDown(int key, int, unsigned)
{
    if (!document_ || document_->ItemCount() == 0)
        return;
    int count = document_->ItemCount();
    if (document_->GetSelectedCount() == 0) {
        if (key != kKeyReturn) {
            document_->SelectNone();
            document_->Select(document_->GetItem(0));
        }
        return;
    }
    if (document_->GetSelectedCount() > 1)
        return;
    if (key == kKeyReturn) {
        document_->EditSelectedItems();
        return;
    }
    int p = document_->IndexInDisplay(document_->Selection().front());
    int target = p;
    switch (key) {
    case kKeyRight:
        if (p == count - 1)
            return;
        target = p + 1;
        break;
    case kKeyLeft:
        if (p > 0)
            target = p - 1;
        break;
    case kKeyUp:
        if (p >= columns_)
            target = p - columns_;
        break;
    case kKeyDown:
        // Down moves only when an item lies directly below. With 23 items in 5 columns, 17 goes to
        // 22, but 18 stays where it is.
        if (p < count - columns_)
            target = p + columns_;
        break;
    default:
        return;
    }
    document_->SelectNone();
    document_->Select(document_->GetItem(target));
}

GQString GQXContactSheet::GetItemFolder(const Item* item) const
{
    GQString path = GetItemPath(item);
    return GQPathString(path).GetDirectory(true);
}

// A null item gives an empty path, which the folder and file-name getters then work from.
GQString GQXContactSheet::GetItemPath(const Item* item) const
{
    GQString path;
    if (item)
        item->GetPath(path);
    return path;
}

GQString GQXContactSheet::GetItemFileName(const Item* item) const
{
    GQString path = GetItemPath(item);
    return GQPathString(path).GetFileName();
}

GQString GQXContactSheet::GetItemDateText(Item* item)
{
    GQString text;
    // An item that isn't a GQMImageDoc gives an empty text.
    if (auto* image = dynamic_cast<GQMImageDoc*>(item))
        image->GetDateText(text, false);
    return text;
}

// The caption is the item's folder, not its file name; PrintLayout uses it as the title of a cell
// when the header option is on.
GQString GQXContactSheet::GetItemCaption(const Item* item) const { return GetItemFolder(item); }
