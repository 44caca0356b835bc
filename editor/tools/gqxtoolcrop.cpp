/*
 * Turns a drag between anchor_ and moving_, both in picture coordinates, into crop_, and a click
 * inside crop_ into a cropped picture. A press picks the corner that stays fixed, moves redraw the
 * inverted frame, and the release stores the rectangle and shows its handles. Since the frame is
 * erased by drawing it again, the points and handlesShown_ may change only while the feedback is
 * off the screen.
 */
#include "gqxtoolcrop.h"

#include "gqximagedocument.h"
#include "gqximageview.h"

#include "framework/app/toolcursor.h"
#include "framework/display/feedbackdrawing.h"
#include "imaging/image/gqximage.h"
#include "imaging/views/gqxframedimage.h"

#include <algorithm>

namespace {

GQRect HandleAround(int x, int y)
{
    // Half of 9 is 4 in integers, so a corner at (100, 50) gets the handle (96, 46) to (104, 54).
    const int h = GQXToolCrop::kHandleSize / 2;
    return GQRect{int16_t(x - h), int16_t(y - h), int16_t(x + h), int16_t(y + h)};
}

GQRect Spanned(GQPoint a, GQPoint b)
{
    GQRect r{a.x, a.y, b.x, b.y};
    r.Normalize();
    return r;
}

} // namespace

GQXToolCrop::GQXToolCrop(int commandId) : GQXFeedbackTool(commandId)
{
    SetTypeWord(kTypeWord);
    Reset();
}

// Draws nothing and clears feedbackShown_, so feedback still on the screen has to be taken off
// before this runs.
void GQXToolCrop::Reset()
{
    nextCursor_ = kCursorFrame;
    tracking_ = feedbackShown_ = handlesShown_ = false;
    crop_ = GQRect{};
}

void GQXToolCrop::Activate(GQXImageView* view)
{
    if (IsActive())
        return;
    GQXFeedbackTool::Activate(view);
    Reset();
    GQXImageDocument* doc = view ? view->GetImageDocument() : nullptr;
    GQXImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (!image)
        return;
    GQRect bounds;
    image->GetSelectionBounds(&bounds);
    // A selection as large as the picture would crop nothing away, so no rectangle is offered for
    // it.
    if (bounds.IsEmpty() || (bounds.Width() >= image->Width() && bounds.Height() >= image->Height()))
        return;
    crop_ = bounds;
    // The frame is drawn from these two points, not from crop_, so they must describe the same
    // rectangle before ShowFeedback.
    anchor_ = GQPoint{bounds.left, bounds.top};
    moving_ = GQPoint{bounds.right, bounds.bottom};
    handlesShown_ = true;
    ShowFeedback();
}

void GQXToolCrop::AttachView(GQXImageView* view)
{
    GQXFeedbackTool::AttachView(view);
    Reset();
}

bool GQXToolCrop::OnSetCursor(GQXImageView* view, GQPoint, unsigned)
{
    SetToolCursor(view && view == AttachedView() ? nextCursor_ : kCursorFrame);
    return true;
}

// Compares in client coordinates, so the handles keep their size on the screen whatever the zoom.
// Corners come before the inside because the handles overlap it; where handles overlap each other,
// the first one tested wins.
GQXToolCrop::Hit GQXToolCrop::HitTest(GQXImageView* view, GQPoint p) const
{
    if (crop_.IsEmpty() || !view)
        return kNoRectangle;
    GQRect c;
    view->ImageRectToClient(crop_, c);
    if (HandleAround(c.left, c.top).ContainsPoint(p))
        return kTopLeft;
    if (HandleAround(c.right, c.top).ContainsPoint(p))
        return kTopRight;
    if (HandleAround(c.left, c.bottom).ContainsPoint(p))
        return kBottomLeft;
    if (HandleAround(c.right, c.bottom).ContainsPoint(p))
        return kBottomRight;
    return c.ContainsPoint(p) ? kInside : kOutside;
}

bool GQXToolCrop::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    if (tracking_)
        return true;
    tracking_ = true;
    GQPoint p;
    view->ClientToImage(point, p, false);
    const Hit hit = HitTest(view, point);
    // Erases while the points and handlesShown_ still describe what was drawn; each case changes
    // them afterwards.
    auto hide = [this] {
        HideFeedback();
        handlesShown_ = false;
    };
    switch (hit) {
    case kInside:
        hide();
        ApplyCrop(view);
        // Also clears tracking_, so no frame is shown again below and the coming release is
        // ignored.
        Reset();
        break;
    case kTopLeft:
    case kTopRight:
    case kBottomLeft:
    case kBottomRight:
        hide();
        // The corner opposite the grabbed one stays put: with crop_ from (10, 20) to (110, 80),
        // grabbing the top left anchors (110, 80).
        anchor_ = hit == kTopLeft    ? GQPoint{crop_.right, crop_.bottom}
                  : hit == kTopRight ? GQPoint{crop_.left, crop_.bottom}
                  : hit == kBottomLeft ? GQPoint{crop_.right, crop_.top}
                                       : GQPoint{crop_.left, crop_.top};
        moving_ = p;
        break;
    default:
        hide();
        anchor_ = moving_ = p;
        break;
    }
    if (tracking_)
        ShowFeedback();
    return true;
}

void GQXToolCrop::OnMouseMove(GQXImageView* view, GQPoint point, unsigned)
{
    if (!tracking_) {
        switch (HitTest(view, point)) {
        case kInside: nextCursor_ = kCursorScissors; break;
        case kTopLeft:
        case kBottomRight: nextCursor_ = kCursorNorthWest; break;
        case kTopRight:
        case kBottomLeft: nextCursor_ = kCursorNorthEast; break;
        default: nextCursor_ = kCursorFrame; break;
        }
        return;
    }
    GQPoint p;
    view->ClientToImage(point, p, false);
    if (p.x == moving_.x && p.y == moving_.y)
        return;
    GQXImageDocument* doc = view->GetImageDocument();
    GQXImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (image) {
        // Right and bottom are exclusive: the corner may reach the picture's
        // width and height, so that the last column and row can be kept.
        p.x = int16_t(std::clamp<int>(p.x, 0, image->Width()));
        p.y = int16_t(std::clamp<int>(p.y, 0, image->Height()));
    }
    // Off with the old corner, on with the new one. Calling DrawFeedback directly leaves
    // feedbackShown_ true throughout.
    DrawFeedback();
    moving_ = p;
    DrawFeedback();
}

void GQXToolCrop::OnLButtonUp(GQXImageView* view, GQPoint, unsigned)
{
    if (!tracking_)
        return;
    tracking_ = false;
    // The frame of the drag has no handles, so it comes off before handlesShown_ is set; otherwise
    // the erasing draw would add them.
    HideFeedback();
    crop_ = Spanned(anchor_, moving_);
    handlesShown_ = true;
    ShowFeedback();
}

void GQXToolCrop::DrawFeedback()
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    GQRect client;
    view->ImageRectToClient(Spanned(anchor_, moving_), client);
    DrawFeedbackRectangle(view, client, kFeedbackInvert, 1);
    if (handlesShown_)
        DrawHandles();
}

void GQXToolCrop::DrawHandles()
{
    GQXImageView* view = AttachedView();
    GQRect c;
    view->ImageRectToClient(crop_, c);
    for (GQPoint corner : {GQPoint{c.left, c.top}, GQPoint{c.right, c.top}, GQPoint{c.left, c.bottom},
                           GQPoint{c.right, c.bottom}})
        DrawFeedbackRectangle(view, HandleAround(corner.x, corner.y), kFeedbackInvert | kFeedbackSolidFill, 1);
}

void GQXToolCrop::ApplyCrop(GQXImageView* view)
{
    GQXImageDocument* doc = view ? view->GetImageDocument() : nullptr;
    GQXImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (!image)
        return;
    GQRect rect = crop_;
    // The press is not clamped to the picture as the moves are, so a drag begun at (-20, 10) can
    // leave a rectangle partly outside. When nothing of it meets the picture, no undo state is
    // pushed.
    if (!rect.Intersect(image->Bounds()))
        return;
    if (!doc->PushUndoState())
        return;
    GQXImage* current = doc->GetCurrentImage();
    GQXImage* previous = doc->GetPreviousImage();
    GQXFramedImage framed;
    // framed reads its pixels from the previous state through rect, so the current image can be
    // released and refilled from it.
    if (!previous || framed.Attach(previous, &rect) != 0) {
        doc->DropPushedState();
        return;
    }
    current->Release();
    if (current->CopyFrom(&framed, nullptr) != 0) {
        doc->DropPushedState();
        return;
    }
    current->SetSelectionBoundsSet(false);
    doc->SetModified(true);
    if (previous->Width() != current->Width() || previous->Height() != current->Height())
        doc->RefitViews();
    doc->UpdateViews(0);
}
