/*
 * Common ground for selection gestures: it turns mouse positions into picture coordinates, picks
 * the cursor, draws move feedback, and changes the document when a gesture ends. Press, move and
 * release store the latest point in last_, while tracking_ and moving_ tell the cursor code which
 * phase runs. The three methods that change the selection or its place push an undo state before
 * touching anything and drop it when a later step reports failure.
 */
#include "gqxtoolselect.h"

#include "gqxdisplaylistitem.h"
#include "gqximagedocument.h"
#include "gqximageview.h"
#include "gqxmaskselect.h"
#include "itemdrawing.h"

#include "framework/app/toolcursor.h"
#include "framework/display/feedbackdrawing.h"
#include "framework/text/gqlist.h"
#include "imaging/image/gqximage.h"

#include <cstdlib>

void GQXToolSelect::Reset()
{
    tracking_ = feedbackShown_ = moving_ = false;
    ownCursor_ = nextCursor_ = kCursorCross;
}

GQXImageDocument* GQXToolSelect::DocumentOf(GQXImageView* view) { return view ? view->GetImageDocument() : nullptr; }

void GQXToolSelect::ShowInsideCursor(unsigned flags) { nextCursor_ = IsCopyModifier(flags) ? kCursorHandPlus : kCursorHand; }

bool GQXToolSelect::IsCopyModifier(unsigned flags) { return (flags & kMouseCtrl) != 0; }

bool GQXToolSelect::OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags)
{
    if (!view) {
        SetToolCursor(ownCursor_);
        return true;
    }
    // The point is converted into a local, so a cursor query never disturbs last_, which a running
    // gesture relies on.
    GQPoint p;
    view->ClientToImage(point, p, false);
    ChooseCursor(view, p, flags);
    SetToolCursor(nextCursor_);
    return true;
}

void GQXToolSelect::ChooseCursor(GQXImageView* view, GQPoint p, unsigned flags)
{
    // A running drag wins over the hit test, so the hand stays even when the mouse is no longer
    // over the selection.
    if (moving_ || (!tracking_ && MayDragSelection() && IsInsideSelection(view, p)))
        ShowInsideCursor(flags);
    else
        ShowOutsideCursor();
}

void GQXToolSelect::OnLButtonDblClk(GQXImageView* view, GQPoint point, unsigned)
{
    // The second press of a double click reaches the tool as a press first;
    // the gesture it began is dropped, so a double click is one click.
    if (tracking_)
        CancelInteraction(view);
    StorePoint(view, point);
}

void GQXToolSelect::EndGesture(GQXImageView*) { tracking_ = moving_ = false; }

void GQXToolSelect::Activate(GQXImageView* view)
{
    GQXFeedbackTool::Activate(view);
    tracking_ = feedbackShown_ = false;
}

void GQXToolSelect::AttachView(GQXImageView* view)
{
    GQXFeedbackTool::AttachView(view);
    tracking_ = feedbackShown_ = false;
}

void GQXToolSelect::StorePoint(GQXImageView* view, GQPoint point)
{
    if (view)
        view->ClientToImage(point, last_, false);
}

bool GQXToolSelect::PressShared(GQXImageView* view, GQPoint point)
{
    // A further press during a gesture keeps tracking and leaves last_ as it was; the return value
    // is true either way.
    if (!tracking_) {
        tracking_ = true;
        StorePoint(view, point);
    }
    return true;
}

void GQXToolSelect::MoveShared(GQXImageView* view, GQPoint point) { StorePoint(view, point); }

void GQXToolSelect::ReleaseShared(GQXImageView* view, GQPoint point)
{
    if (tracking_) {
        StorePoint(view, point);
        tracking_ = false;
    }
}

bool GQXToolSelect::IsInsideSelection(GQXImageView* view, GQPoint p) const
{
    GQXImageDocument* doc = DocumentOf(view);
    GQXImage* current = doc ? doc->GetCurrentImage() : nullptr;
    if (!current)
        return false;
    GQRect at, base;
    doc->GetImageRect(at, current);
    doc->GetImageRect(base, doc->GetBaseImage());
    // Shifts the point from the current image's place to the base's origin: with the piece at
    // (30,20) and the base at (0,0), (35,22) becomes (5,2). When the current image is the base,
    // the offsets cancel.
    const GQPoint q{int16_t(p.x - at.left + base.left), int16_t(p.y - at.top + base.top)};
    return current->IsPointSelected(&q);
}

// Pushes no undo state itself, so callers push first and drop on a nonzero result. A document
// without a current image counts as success.
int GQXToolSelect::SelectNone(GQXImageView* view)
{
    GQXImageDocument* doc = DocumentOf(view);
    if (!doc)
        return 1;
    int result = 0;
    if (doc->IsFloating()) {
        result = doc->MergeFloatingSelection();
    } else if (GQXImage* current = doc->GetCurrentImage()) {
        GQXMaskSelect select;
        result = select.Deselect(current);
    }
    // The current image is asked for again, so the outline follows whatever is current after a
    // merge. This runs after a failed step too.
    doc->RefreshSelectionOutline(doc->GetCurrentImage());
    return result;
}

void GQXToolSelect::ClickDeselect(GQXImageView* view)
{
    GQXImageDocument* doc = DocumentOf(view);
    if (!doc || !doc->PushUndoState())
        return;
    if (SelectNone(view) != 0)
        doc->DropPushedState();
}

void GQXToolSelect::SelectPolygon(GQXImageView* view, const std::vector<GQPoint>& points, bool soft, int feather)
{
    GQXImageDocument* doc = DocumentOf(view);
    if (!doc || !doc->PushUndoState())
        return;
    // With merge mode 1 the old selection goes first.
    if (SelectNone(view) != 0) {
        doc->DropPushedState();
        return;
    }
    // The list holds pointers to these points, so the copy must stay alive and unresized until
    // Select returns.
    std::vector<GQPoint> copy = points;
    GQList list(int(copy.size()) + 1, 256);
    GQXMaskSelect select;
    // The 3 only has to be nonzero: the result is compared with 0 and goes no further.
    const int result = ListPoints(copy, list) ? select.Select(doc->GetCurrentImage(), &list, kMergeReplace, soft, feather) : 3;
    if (result != 0) {
        doc->DropPushedState();
        return;
    }
    doc->RefreshSelectionOutline(doc->GetCurrentImage());
}

bool GQXToolSelect::ListPoints(std::vector<GQPoint>& points, GQList& list)
{
    for (GQPoint& p : points)
        if (!list.Append(&p))
            return false;
    return true;
}

void GQXToolSelect::DrawSegment(GQPoint from, GQPoint to) const
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    // Conversion happens at each draw, so a line erases itself only if the view maps both points
    // as it did the first time.
    GQPoint a, b;
    view->ImageToClient(from, a, false);
    view->ImageToClient(to, b, false);
    DrawFeedbackLine(view, a, b, kFeedbackInvert, 1);
}

void GQXToolSelect::DrawMoveFeedback(GQXImageView* view, GQPoint from, GQPoint& to)
{
    GQXImageDocument* doc = DocumentOf(view);
    GQXImage* current = doc ? doc->GetCurrentImage() : nullptr;
    GQXImage* base = doc ? doc->GetBaseImage() : nullptr;
    GQXImageDisplayItem* item = doc ? doc->FindImageItem(current) : nullptr;
    if (!item || !base)
        return;
    GQRect margin;
    // The margin is fixed in client pixels, so its size in picture pixels depends on the view's
    // mapping.
    view->ClientRectToImage(GQRect{0, 0, kMoveMargin, kMoveMargin}, margin);
    const int mx = margin.Width(), my = margin.Height();
    GQRect r;
    doc->GetImageRect(r, current);
    if (r.IsEmpty() || !doc->IsFloating())
        current->GetSelectionBounds(&r);
    r.Offset(to.x - from.x, to.y - from.y);
    int sx = 0, sy = 0;
    const int w = base->Width(), h = base->Height();
    // With w = 100 and mx = 8, a piece at 95 to 115 gets sx = -3 and starts at 92, leaving 8
    // columns over the picture; one at -25 to -5 gets sx = 13 and ends at 8.
    if (r.left < 0 && r.right < mx)
        sx = mx - r.right;
    else if (r.right > w && r.left > w - mx)
        sx = (w - mx) - r.left;
    if (r.top < 0 && r.bottom < my)
        sy = my - r.bottom;
    else if (r.bottom > h && r.top > h - my)
        sy = (h - my) - r.top;
    // The correction goes back to the caller, so a later move by to - from lands where the
    // feedback was drawn.
    to.x = int16_t(to.x + sx);
    to.y = int16_t(to.y + sy);
    DrawImageItemFeedback(*view, *item, to.x - from.x, to.y - from.y, true);
}

void GQXToolSelect::MoveSelection(GQXImageView* view, GQPoint from, GQPoint to, bool copy)
{
    GQXImageDocument* doc = DocumentOf(view);
    if (!doc || !doc->PushUndoState())
        return;
    // A piece that already floats is just moved, and copy has no effect on it; otherwise copy
    // decides whether the lift cuts.
    if (!doc->IsFloating() && !doc->FloatSelection(!copy)) {
        doc->DropPushedState();
        return;
    }
    doc->MoveImage(doc->GetCurrentImage(), to.x - from.x, to.y - from.y);
}
