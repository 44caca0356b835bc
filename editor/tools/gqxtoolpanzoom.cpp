/*
 * Scrolls the view by the mouse's travel during a drag, and changes its zoom by a step of the zoom
 * table on a click. In each tool the test that picks the cursor also decides whether a press acts,
 * so the two agree.
 */
#include "gqxtoolpanzoom.h"

#include "gqximageview.h"

#include "framework/app/toolcursor.h"
#include "framework/settings/gqxzoomconfig.h"
#include "imaging/image/gqximage.h"

GQXToolPan::GQXToolPan(int commandId) : GQXImageTool(commandId) { SetTypeWord(kTypeWord); }

bool GQXToolPan::CanPan(GQXImageView* view)
{
    return view && !view->VisibleRect().Equals(view->ExtentRect());
}

bool GQXToolPan::OnSetCursor(GQXImageView* view, GQPoint, unsigned)
{
    SetToolCursor(CanPan(view) ? kCursorHand : 0);
    return true;
}

bool GQXToolPan::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    if (CanPan(view)) {
        dragging_ = true;
        last_ = point;
    }
    return dragging_;
}

void GQXToolPan::OnMouseMove(GQXImageView* view, GQPoint point, unsigned)
{
    if (!dragging_ || !view)
        return;
    // The view scrolls against the mouse so that the picture follows it: a move from x 200 to 230
    // gives dx -30.
    int dx = last_.x - point.x, dy = last_.y - point.y;
    const GQRect& visible = view->VisibleRect();
    const GQRect& doc = view->ExtentRect();
    // A step past the edge is cut to end on it: with visible.left 10 and doc.left 0, dx -30
    // becomes -10.
    if (visible.left + dx < doc.left)
        dx = doc.left - visible.left;
    else if (visible.right + dx >= doc.right)
        dx = doc.right - visible.right;
    if (visible.top + dy < doc.top)
        dy = doc.top - visible.top;
    else if (visible.bottom + dy >= doc.bottom)
        dy = doc.bottom - visible.bottom;
    if (dx || dy)
        view->ScrollBy(dx, dy);
    // Taken even when the step was cut short, so that a move back scrolls at once instead of first
    // retracing the excess.
    last_ = point;
}

GQXToolZoom::GQXToolZoom(int commandId) : GQXImageTool(commandId) { SetTypeWord(kTypeWord); }

bool GQXToolZoom::CanZoom(GQXImageView* view, bool out)
{
    GQXImage* image = view ? view->GetBaseImage() : nullptr;
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    if (!image || !table)
        return false;
    int16_t num, den;
    view->GetZoom(num, den);
    return out ? table->CanZoomOut(image->Width(), image->Height(), num, den, true)
               : table->CanZoomIn(image->Width(), image->Height(), num, den, true);
}

bool GQXToolZoom::OnSetCursor(GQXImageView* view, GQPoint, unsigned flags)
{
    const bool out = (flags & kMouseCtrl) != 0;
    SetToolCursor(CanZoom(view, out) ? (out ? kCursorZoomOut : kCursorZoomIn) : kCursorNoZoom);
    return true;
}

bool GQXToolZoom::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags)
{
    const bool out = (flags & kMouseCtrl) != 0;
    if (!CanZoom(view, out))
        return false;
    // CanZoom has already found the image and the table, so neither is checked again.
    GQXImage* image = view->GetBaseImage();
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    GQPoint p;
    // The picture point is worked out at the old zoom, before SetZoomAt changes the mapping.
    view->ClientToImage(point, p, false);
    int16_t num, den, newNum, newDen;
    view->GetZoom(num, den);
    const int r = out ? table->ZoomOut(image->Width(), image->Height(), num, den, newNum, newDen, true)
                      : table->ZoomIn(image->Width(), image->Height(), num, den, newNum, newDen, true);
    if (r == 0)
        view->SetZoomAt(p, newNum, newDen);
    return false;
}
