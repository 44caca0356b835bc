/*
 * Turns a press, a drag and a release into a rectangular or elliptical selection. The press fixes
 * one corner and decides whether the gesture drags the existing selection, each move shifts the
 * opposite corner, and the release moves the selection, removes it or makes a new one. The base
 * class drives the gesture; the two derived classes supply just the outline points and the rubber
 * band.
 */
#include "gqxtoolselectshape.h"

#include "gqximageview.h"

#include "framework/display/feedbackdrawing.h"

#include <algorithm>
#include <cstdlib>

void GQXToolSelectShape::Reset()
{
    GQXToolSelect::Reset();
    ownCursor_ = nextCursor_ = kCursorLargeCross;
    feather_ = 0;
    soft_ = false;
}

// The drag may run in any direction: a press at (50, 40) and a last move to (10, 90) give left 10,
// top 40, right 50, bottom 90.
GQRect GQXToolSelectShape::Spanned() const
{
    GQRect r{start_.x, start_.y, current_.x, current_.y};
    r.Normalize();
    return r;
}

bool GQXToolSelectShape::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    PressShared(view, point);
    start_ = current_ = LastPoint();
    moving_ = IsInsideSelection(view, start_);
    ShowFeedback();
    return true;
}

void GQXToolSelectShape::OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags)
{
    MoveShared(view, point);
    const GQPoint p = LastPoint();
    if (tracking_ && (p.x != current_.x || p.y != current_.y))
        RedrawAt(p);
    ChooseCursor(view, p, flags);
}

void GQXToolSelectShape::OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags)
{
    if (!tracking_)
        return;
    ReleaseShared(view, point);
    // Hidden while moving_, start_ and current_ still describe what is on the screen, because
    // DrawFeedback chooses its figure from them.
    HideFeedback();
    end_ = current_;
    if (moving_) {
        moving_ = false;
        MoveSelection(view, start_, end_, IsCopyModifier(flags));
    } else if (std::abs(start_.x - end_.x) <= kClickSlop && std::abs(start_.y - end_.y) <= kClickSlop) {
        ClickDeselect(view);
    } else {
        SelectPolygon(view, Outline(Spanned()), soft_, feather_);
    }
}

void GQXToolSelectShape::DrawFeedback()
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    if (moving_) {
        DrawMoveFeedback(view, start_, current_);
        return;
    }
    GQRect client;
    view->ImageRectToClient(Spanned(), client);
    DrawShape(view, client);
}

GQXToolSelectRectangle::GQXToolSelectRectangle(int commandId) : GQXToolSelectShape(commandId)
{
    SetTypeWord(kTypeWord);
    Reset();
}

std::vector<GQPoint> GQXToolSelectRectangle::Outline(const GQRect& r) const
{
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

void GQXToolSelectRectangle::DrawShape(GQXImageView* view, const GQRect& rect) const
{
    DrawFeedbackRectangle(view, rect, kFeedbackInvert, 1);
}

GQXToolSelectEllipse::GQXToolSelectEllipse(int commandId) : GQXToolSelectShape(commandId)
{
    SetTypeWord(kTypeWord);
    Reset();
}

void GQXToolSelectEllipse::DrawShape(GQXImageView* view, const GQRect& rect) const
{
    DrawFeedbackEllipse(view, rect, kFeedbackInvert, 1);
}

// Finds the upper left quarter row by row, then mirrors it down and across. For 0, 0, 4, 4 the
// quarter is (1, 0), (0, 1); the mirrors add (0, 3), (1, 4) and then (3, 4), (4, 3), (4, 1), (3,
// 0).
std::vector<GQPoint> GQXToolSelectEllipse::EllipseOutline(const GQRect& rect)
{
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int w = r - l + 1, h = b - t + 1;
    const int hx = w >> 1, hy = h >> 1;
    const double a = double(w) * w * double(h) * h;
    const double kx = 4.0 * h * h, ky = 4.0 * w * w;
    std::vector<GQPoint> points;
    int previous = -1;
    for (int j = 0; j <= hy && points.size() < kMaxPoints; ++j) {
        const int dy = j - hy;
        int count = 0;
        // Counts the pixels of this row left of the ellipse: the test is (2x/w)² + (2dy/h)² > 1
        // multiplied out.
        for (int x = -hx; kx * x * x + ky * double(dy) * dy > a && x <= hx; ++x)
            ++count;
        if (count != previous)
            points.push_back(GQPoint{int16_t(l + count), int16_t(t + j)});
        previous = count;
        // The widest row is reached; the mirroring supplies the rest.
        if (count == 0)
            break;
    }
    for (std::size_t i = points.size(); i-- > 0 && points.size() < kMaxPoints;)
        points.push_back(GQPoint{points[i].x, int16_t(t + b - points[i].y)});
    for (std::size_t i = points.size(); i-- > 0 && points.size() < kMaxPoints;)
        points.push_back(GQPoint{int16_t(l + r - points[i].x), points[i].y});
    return points;
}
