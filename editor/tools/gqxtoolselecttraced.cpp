/*
 * Collects the points of a drag and hands them to the derived tool on release. The press starts a
 * new trail or, inside the selection, a move; mouse moves extend the trail and draw it piece by
 * piece, and the release calls Finish and empties it. The lasso passes the trail on as a polygon,
 * while the wand passes it to a colour search. Both fall back to removing the selection when the
 * trail gives them nothing to work with.
 */
#include "gqxtoolselecttraced.h"

#include "gqximagedocument.h"
#include "gqximageview.h"
#include "gqxwandselect.h"

#include "framework/text/gqlist.h"
#include "imaging/image/gqximage.h"

#include <algorithm>

void GQXToolSelectTraced::Reset()
{
    GQXToolSelect::Reset();
    feather_ = 0;
    soft_ = true;
}

void GQXToolSelectTraced::Activate(GQXImageView* view)
{
    GQXToolSelect::Activate(view);
    points_.clear();
}

// The shrink gives the trail's memory back while another tool is in use; clear alone would keep
// the capacity.
void GQXToolSelectTraced::Deactivate()
{
    GQXToolSelect::Deactivate();
    points_.clear();
    points_.shrink_to_fit();
}

void GQXToolSelectTraced::AddPoint(GQPoint p)
{
    // The mask builders take at most a list's worth; a longer trail keeps its first points.
    if (points_.size() < std::size_t(GQList::kMaxCount))
        points_.push_back(p);
}

bool GQXToolSelectTraced::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    PressShared(view, point);
    start_ = current_ = LastPoint();
    points_.clear();
    moving_ = IsInsideSelection(view, start_);
    if (!moving_)
        AddPoint(start_);
    // A single point draws nothing; a move starts with the outline where it is.
    ShowFeedback();
    return true;
}

void GQXToolSelectTraced::OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags)
{
    MoveShared(view, point);
    const GQPoint p = LastPoint();
    if (tracking_ && (p.x != current_.x || p.y != current_.y)) {
        if (moving_) {
            RedrawAt(p);
        } else {
            // The earlier segments are already on the screen, so just the new one is drawn. It
            // starts at current_, which therefore changes last.
            AddPoint(p);
            DrawSegment(current_, p);
            current_ = p;
        }
    }
    ChooseCursor(view, p, flags);
}

void GQXToolSelectTraced::OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags)
{
    if (!tracking_)
        return;
    ReleaseShared(view, point);
    // Comes before the trail is cleared and moving_ is reset, since DrawFeedback works from both.
    HideFeedback();
    if (moving_) {
        moving_ = false;
        MoveSelection(view, start_, current_, IsCopyModifier(flags));
    } else {
        Finish(view, points_);
    }
    points_.clear();
}

void GQXToolSelectTraced::DrawFeedback()
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    if (moving_) {
        DrawMoveFeedback(view, start_, current_);
        return;
    }
    for (std::size_t i = 1; i < points_.size(); ++i)
        DrawSegment(points_[i - 1], points_[i]);
}

GQXToolSelectLasso::GQXToolSelectLasso(int commandId) : GQXToolSelectTraced(commandId)
{
    SetTypeWord(kTypeWord);
    // Called here because a virtual call from a base constructor would not reach this class's
    // override.
    Reset();
}

void GQXToolSelectLasso::Reset()
{
    GQXToolSelectTraced::Reset();
    ownCursor_ = nextCursor_ = kCursorLasso;
}

void GQXToolSelectLasso::Finish(GQXImageView* view, std::vector<GQPoint>& points)
{
    if (points.size() > 1)
        SelectPolygon(view, points, soft_, feather_);
    else
        ClickDeselect(view);
}

GQXToolSelectWand::GQXToolSelectWand(int commandId) : GQXToolSelectTraced(commandId)
{
    SetTypeWord(kTypeWord);
    Reset();
}

void GQXToolSelectWand::Reset()
{
    GQXToolSelectTraced::Reset();
    ownCursor_ = nextCursor_ = kCursorWand;
    std::fill(std::begin(tolerances_), std::end(tolerances_), kTolerance);
}

void GQXToolSelectWand::Finish(GQXImageView* view, std::vector<GQPoint>& points)
{
    GQXImageDocument* doc = DocumentOf(view);
    // Points are in picture coordinates: a floating piece is laid down first.
    GQXImage* image = doc ? doc->GetBaseImage() : nullptr;
    if (!image)
        return;
    const GQRect bounds = image->Bounds();
    // Points outside are dropped rather than moved to the edge, so a trail that leaves the picture
    // ends at its last point inside.
    std::erase_if(points, [&](const GQPoint& p) { return !bounds.ContainsPoint(p); });
    if (points.empty()) {
        // A trail wholly outside the picture only removes the selection.
        ClickDeselect(view);
        return;
    }
    GQList list(int(points.size()) + 1, 256);
    // The undo state is pushed before the old selection goes, so that it covers the deselection as
    // well as the new selection.
    if (!ListPoints(points, list) || !doc->PushUndoState())
        return;
    // The wand always replaces the selection.
    int result = SelectNone(view);
    if (result == 0) {
        GQXWandSelect wand;
        const int16_t* t = tolerances_;
        wand.SetTolerances(t[0], t[1], t[2], t[3], t[4], t[5]);
        result = wand.SelectAt(doc->GetCurrentImage(), &list, kMergeReplace, soft_, feather_);
    }
    // Whichever step failed, the state pushed above is dropped, so no undo step is left for a
    // selection that was not made.
    if (result != 0) {
        doc->DropPushedState();
        return;
    }
    doc->RefreshSelectionOutline(doc->GetCurrentImage());
}
