#include "gqxtoolselectpolygon.h"

#include "gqximageview.h"

#include <cstdlib>

namespace {

bool Same(GQPoint a, GQPoint b) { return a.x == b.x && a.y == b.y; }

} // namespace

GQXToolSelectPolygon::GQXToolSelectPolygon(int commandId) : GQXToolSelect(commandId)
{
    SetTypeWord(kTypeWord);
    Reset();
}

void GQXToolSelectPolygon::Reset()
{
    GQXToolSelect::Reset();
    ownCursor_ = nextCursor_ = kCursorLargeCross;
    feather_ = 0;
}

void GQXToolSelectPolygon::ClearPoints()
{
    // A dropped polygon is over: a press inside the selection drags it again.
    points_.clear();
    inProgress_ = false;
    if (!moving_)
        feedbackShown_ = false;
}

void GQXToolSelectPolygon::Activate(GQXImageView* view)
{
    if (IsActive())
        return;
    GQXToolSelect::Activate(view);
    points_.clear();
    inProgress_ = false;
}

void GQXToolSelectPolygon::Deactivate()
{
    GQXToolSelect::Deactivate();
    points_.clear();
    points_.shrink_to_fit();
}

void GQXToolSelectPolygon::EndGesture(GQXImageView* view)
{
    GQXToolSelect::EndGesture(view);
    ClearPoints();
}

void GQXToolSelectPolygon::AttachView(GQXImageView* view)
{
    GQXToolSelect::AttachView(view);
    Activate(view);
}

void GQXToolSelectPolygon::ListLastVertex()
{
    if (points_.empty() || (!Same(lastVertex_, vertexBefore_) && !Same(lastVertex_, points_.back())))
        points_.push_back(lastVertex_);
}

bool GQXToolSelectPolygon::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    // What is drawn changes with the press: off with the old state, on with the new.
    HideFeedback();
    PressShared(view, point);
    const GQPoint p = LastPoint();
    if (MayDragSelection() && IsInsideSelection(view, p)) {
        moveStart_ = current_ = p;
        moving_ = true;
    } else {
        inProgress_ = true;
        if (points_.empty())
            moveStart_ = lastVertex_ = vertexBefore_ = p;
        current_ = p;
        ListLastVertex();
    }
    ShowFeedback();
    return true;
}

void GQXToolSelectPolygon::OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags)
{
    MoveShared(view, point);
    const GQPoint p = LastPoint();
    if (tracking_ && moving_) {
        RedrawAt(p);
    } else if (tracking_ && !Same(p, current_)) {
        DrawSegment(lastVertex_, current_);
        DrawSegment(lastVertex_, p);
        current_ = p;
    }
    ChooseCursor(view, p, flags);
}

void GQXToolSelectPolygon::OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags)
{
    if (!tracking_)
        return;
    DrawFeedback();
    ReleaseShared(view, point);
    if (moving_) {
        feedbackShown_ = false;
        moving_ = false;
        MoveSelection(view, moveStart_, current_, IsCopyModifier(flags));
        return;
    }
    const GQPoint r = LastPoint();
    if (points_.size() <= 1 && std::abs(r.x - lastVertex_.x) <= kClickSlop &&
        std::abs(r.y - lastVertex_.y) <= kClickSlop) {
        // A click at the start: the polygon is dropped and the selection removed.
        ClearPoints();
        ClickDeselect(view);
        return;
    }
    vertexBefore_ = lastVertex_;
    lastVertex_ = current_ = r;
    DrawFeedback();
}

void GQXToolSelectPolygon::OnLButtonDblClk(GQXImageView* view, GQPoint point, unsigned)
{
    if (!tracking_)
        StorePoint(view, point);
    HideFeedback();
    moving_ = false;
    // The second press of a double click arrives as a press first (listing
    // the last vertex and starting a drag); the double click ends that drag.
    tracking_ = false;
    ListLastVertex();
    inProgress_ = false;
    current_ = LastPoint();
    if (points_.size() > 1)
        SelectPolygon(view, points_, true, feather_);
    else
        ClickDeselect(view);
    ClearPoints();
}

void GQXToolSelectPolygon::DrawFeedback()
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    if (moving_) {
        DrawMoveFeedback(view, moveStart_, current_);
        return;
    }
    for (std::size_t i = 1; i < points_.size(); ++i)
        DrawSegment(points_[i - 1], points_[i]);
    if (tracking_)
        DrawSegment(lastVertex_, current_); // the rubber band to the mouse
    else if (!points_.empty() && !Same(points_.back(), lastVertex_))
        DrawSegment(points_.back(), lastVertex_); // the edge listed at the next press
}
