/*
 * Lays a movable blue frame over the picture of the base control. A press inside the frame starts
 * a drag, moves shift the frame within limits set by the child window, and the release ends the
 * drag; each stage calls its own OnFrame method. The frame is held in the child's client
 * coordinates, like the mouse points, so zooming or scrolling the picture does not move it.
 */
#include "gqximagepreview.h"

#include "gqrectconvert.h"
#include "gqxdisplaycontext.h"

#include <QPainter>

namespace {
constexpr int kFrameAreaMargin = 3;
constexpr int kMoveCursor = 7;
} // namespace

void GQXImagePreview::InvalidateFrame()
{
    if (Child())
        Child()->update(ToQRect(frame_).adjusted(-kFrameAreaMargin, -kFrameAreaMargin, kFrameAreaMargin,
                                                 kFrameAreaMargin));
}

void GQXImagePreview::SetFrameRect(const GQRect& rect, bool updateNow)
{
    // The old place is invalidated before frame_ changes; otherwise the former outline would stay
    // on the screen.
    if (frameShown_)
        InvalidateFrame();
    frame_ = rect;
    frameShown_ = true;
    InvalidateFrame();
    if (updateNow && Child())
        Child()->repaint();
}

void GQXImagePreview::MoveFrameTo(GQPoint point, bool updateNow)
{
    // moving_ is set while OnFrameMoved runs, so a call to this method from there does nothing and
    // cannot disturb the drag.
    if (moving_)
        return;
    InvalidateFrame();
    frame_.Offset(point.x - frame_.left, point.y - frame_.top);
    InvalidateFrame();
    if (updateNow && Child())
        Child()->repaint();
}

void GQXImagePreview::DrawImage(GQXDisplayContext& dc, const GQRect& dst, GQXImage* image, const GQRect& src)
{
    GQCImageStatic::DrawImage(dc, dst, image, src);
    if (!frameShown_ || !dc.GetDC())
        return;
    QPainter& painter = *dc.GetDC();
    painter.save();
    // The frame may reach beyond dst, so a clip left on the painter must not cut the outline;
    // restore() brings the clip back.
    painter.setClipping(false);
    QPen pen(QColor(0, 0, 255), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel outline inside (left, top) .. (right - 2, bottom - 2) and its pen.
    painter.drawRect(QRectF(frame_.left + 1, frame_.top + 1, frame_.Width() - 2, frame_.Height() - 2));
    painter.restore();
}

bool GQXImagePreview::OnLButtonDown(unsigned, GQPoint point)
{
    if (!frameShown_ || ButtonDown() || !frame_.ContainsPoint(point))
        return false;
    SetButtonDown(true);
    dragPoint_ = point;
    dragging_ = true;
    OnFrameDragBegin();
    return true;
}

void GQXImagePreview::OnMouseMove(unsigned, GQPoint point)
{
    if (!frameShown_ || !Child())
        return;
    const bool inside = frame_.ContainsPoint(point);
    // During a drag the move cursor stays, even when the mouse gets ahead of the frame.
    Child()->SetCursorIndex(!inside && !ButtonDown() ? 0 : kMoveCursor);
    if (!ButtonDown() || (point.x == dragPoint_.x && point.y == dragPoint_.y))
        return;
    GQRect candidate = frame_;
    // The limits below apply to the frame less 2 pixels at the right and bottom: a 50-pixel frame
    // in a 200-pixel child stops at left 152. Only the top left is passed on, so frame_ keeps its
    // size.
    candidate.right = int16_t(candidate.right - 2);
    candidate.bottom = int16_t(candidate.bottom - 2);
    candidate.Offset(point.x - dragPoint_.x, point.y - dragPoint_.y);
    const GQRect& child = ChildRect();
    if (candidate.left < child.left)
        candidate.Offset(child.left - candidate.left, 0);
    else if (candidate.right > child.right)
        candidate.Offset(child.right - candidate.right, 0);
    if (candidate.top < child.top)
        candidate.Offset(0, child.top - candidate.top);
    else if (candidate.bottom > child.bottom)
        candidate.Offset(0, child.bottom - candidate.bottom);
    MoveFrameTo(GQPoint{candidate.left, candidate.top}, true);
    moving_ = true;
    OnFrameMoved();
    moving_ = false;
    // The next move is measured from this point even if the frame was stopped at an edge, so it
    // follows at once when the mouse turns back.
    dragPoint_ = point;
}

void GQXImagePreview::OnLButtonUp(unsigned, GQPoint)
{
    if (!ButtonDown())
        return;
    if (dragging_) {
        // During OnFrameDragEnd dragging_ is already false, while ButtonDown() stays true until it
        // returns.
        dragging_ = false;
        OnFrameDragEnd();
    }
    SetButtonDown(false);
}
