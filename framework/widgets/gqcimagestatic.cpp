/*
 * Shows a picture at a rational zoom inside a child widget that paints it and forwards the mouse
 * to its owner. SetImage creates the child and the first layout; zooming, scrolling and resizing
 * then go through RecalcLayout, which derives the visible rectangle, in zoomed coordinates, from
 * the child's size, the zoom and the scroll position. The child's paintEvent centres that
 * rectangle and maps the exposed part back to image pixels before it calls the virtual DrawImage.
 */
#include "gqcimagestatic.h"

#include "gqrectconvert.h"
#include "gqxscreendc.h"
#include "gqxview.h"
#include "toolcursor.h"

#include "imaging/image/gqximage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
unsigned FlagsOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier ? unsigned(kMouseCtrl) : 0u) |
           (modifiers & Qt::ShiftModifier ? unsigned(kMouseShift) : 0u);
}

GQPoint PointOf(QMouseEvent* event) { return ToGQPoint(event->position().toPoint()); }
} // namespace

GQCImageWnd::GQCImageWnd(GQCImageStatic* parent, GQXImage* image)
    : QWidget(parent), owner_(parent), image_(image), background_(parent->palette().color(QPalette::Button))
{
    setObjectName(QStringLiteral("GQCImageWnd"));
    setMouseTracking(true);
    // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
    // area itself, which its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GQCImageWnd::SetBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void GQCImageWnd::SetCursorIndex(int16_t index)
{
    cursorIndex_ = index;
    SetToolCursor(index);
    setCursor(CurrentToolCursor());
}

void GQCImageWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const GQRect area = ToGQRect(event->rect());
    const GQRect visible = owner_->VisibleRect();
    GQRect placed = visible;
    if (!placed.AlignTo(ToGQRect(rect()), 2, 2))
        return;
    // dx and dy turn zoomed coordinates into client ones. A picture 100 pixels wide centred in a
    // 300-pixel child gives dx = 100; one that fills the child and is scrolled to 40 gives dx =
    // -40.
    const int dx = placed.left - visible.left, dy = placed.top - visible.top;
    GQRect part;
    if (!part.SetIntersection(placed, area))
        return;
    // Back to zoomed coordinates, widened to whole image pixels.
    part.Offset(-dx, -dy);
    // Rounding the top left down and the bottom right up takes in image pixels that are only
    // partly exposed. At zoom 3/1 an exposed span of 4 to 8 becomes image pixels 1 to 3, then
    // zoomed 3 to 9, so dst matches the source exactly and the scale stays the same in a partial
    // repaint.
    GQPoint topLeft = owner_->ZoomToImage(GQPoint{part.left, part.top}, false);
    GQPoint bottomRight = owner_->ZoomToImage(GQPoint{part.right, part.bottom}, true);
    const GQRect source{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    GQPoint zoomedTopLeft = owner_->ImageToZoom(topLeft, false);
    GQPoint zoomedBottomRight = owner_->ImageToZoom(bottomRight, false);
    GQRect dst{zoomedTopLeft.x, zoomedTopLeft.y, zoomedBottomRight.x, zoomedBottomRight.y};
    dst.Offset(dx, dy);
    GQXScreenDC dc;
    dc.Attach(&painter);
    dc.SetViewRect(dst);
    owner_->DrawImage(dc, dst, image_, source);
    dc.Flush();
    dc.Detach();
}

void GQCImageWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        owner_->OnLButtonDown(FlagsOf(event->modifiers()), PointOf(event));
}

void GQCImageWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        owner_->OnLButtonUp(FlagsOf(event->modifiers()), PointOf(event));
}

void GQCImageWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        owner_->OnLButtonDblClk(FlagsOf(event->modifiers()), PointOf(event));
}

void GQCImageWnd::mouseMoveEvent(QMouseEvent* event) { owner_->OnMouseMove(FlagsOf(event->modifiers()), PointOf(event)); }

GQCImageStatic::GQCImageStatic(QWidget* parent) : QFrame(parent), background_(palette().color(QPalette::Button)) {}

// Deleting the child takes it off this widget's list of children, so the QWidget destructor does
// not delete it a second time.
GQCImageStatic::~GQCImageStatic() { delete child_; }

bool GQCImageStatic::OnLButtonDown(unsigned, GQPoint)
{
    buttonDown_ = true;
    return false;
}

void GQCImageStatic::DrawImage(GQXDisplayContext& dc, const GQRect& dst, GQXImage* image, const GQRect& src)
{
    dc.DrawImage(dst, image, src, nullptr);
}

QRect GQCImageStatic::ChildGeometry()
{
    // The frame's lines are the margins, and any extra a control asks for.
    const GQPoint extra = GetExtraMargins();
    QRect r = contentsRect().adjusted(extra.x, extra.y, -extra.x, -extra.y);
    // Margins larger than the control would give a negative size; the child keeps at least 1 by 1
    // pixel.
    r.setWidth(std::max(1, r.width()));
    r.setHeight(std::max(1, r.height()));
    return r;
}

bool GQCImageStatic::SetImage(GQXImage* image)
{
    if (!image)
        return false;
    image_ = image;
    // The child takes the picture pointer in its constructor, so a new picture means a new child,
    // and a pointer from an earlier Child() call is no longer valid.
    delete child_;
    child_ = new GQCImageWnd(this, image);
    child_->setGeometry(ChildGeometry());
    child_->show();
    child_->SetBackground(background_);
    imageRect_ = image->Bounds();
    childRect_ = ToGQRect(child_->rect());
    // The denominator is kept: a control that was at 3/2 shows the new picture at 1/2.
    numerator_ = 1;
    scroll_ = GQPoint{};
    RecalcLayout();
    return true;
}

void GQCImageStatic::SetBackgroundColor(const QColor& colour)
{
    background_ = colour;
    if (child_)
        child_->SetBackground(colour);
}

void GQCImageStatic::RecalcLayout()
{
    if (!image_)
        return;
    // The zoomed size is stored in 16 bits below, so width and height times the zoom must not
    // exceed 32767.
    const int32_t zw = int32_t(image_->Width()) * numerator_ / denominator_;
    const int32_t zh = int32_t(image_->Height()) * numerator_ / denominator_;
    zoomedRect_ = GQRect{0, 0, int16_t(zw), int16_t(zh)};
    const int w = std::min(childRect_.Width(), zoomedRect_.Width());
    const int h = std::min(childRect_.Height(), zoomedRect_.Height());
    // A scroll position too far right or down is pulled back here. With 200 zoomed pixels, 150
    // visible and a scroll of 100, the span 100 to 250 moves to 50 to 200. Only visibleRect_ is
    // corrected; scroll_ keeps its value.
    GQRect v{scroll_.x, scroll_.y, int16_t(scroll_.x + w), int16_t(scroll_.y + h)};
    if (v.right > zoomedRect_.right)
        v.Offset(zoomedRect_.right - v.right, 0);
    if (v.left < 0)
        v.Offset(-v.left, 0);
    if (v.bottom > zoomedRect_.bottom)
        v.Offset(0, zoomedRect_.bottom - v.bottom);
    if (v.top < 0)
        v.Offset(0, -v.top);
    visibleRect_ = v;
}

GQPoint GQCImageStatic::ZoomToImage(GQPoint p, bool ceiling) const
{
    // Adding numerator - 1 before the division rounds up: at 3/1 a zoomed 7 gives 2, or 3 with
    // ceiling. This holds for coordinates from 0 up, as integer division truncates towards zero.
    // SetZoom keeps both factors at 1 or more, so neither conversion divides by zero.
    const int32_t r = ceiling ? numerator_ - 1 : 0;
    return GQPoint{int16_t((int32_t(denominator_) * p.x + r) / numerator_),
                   int16_t((int32_t(denominator_) * p.y + r) / numerator_)};
}

GQPoint GQCImageStatic::ImageToZoom(GQPoint p, bool ceiling) const
{
    const int32_t r = ceiling ? denominator_ - 1 : 0;
    return GQPoint{int16_t((int32_t(numerator_) * p.x + r) / denominator_),
                   int16_t((int32_t(numerator_) * p.y + r) / denominator_)};
}

void GQCImageStatic::ScrollTo(GQPoint point, bool repaint)
{
    int x = std::max<int>(point.x, 0), y = std::max<int>(point.y, 0);
    // The farthest scroll is the zoomed size less the visible size, for example 200 - 150 = 50.
    // The limit uses the rectangles of the last RecalcLayout, so that must have run for the
    // current zoom.
    x = std::min(x, std::max(0, zoomedRect_.right - visibleRect_.Width()));
    y = std::min(y, std::max(0, zoomedRect_.bottom - visibleRect_.Height()));
    scroll_ = GQPoint{int16_t(x), int16_t(y)};
    RecalcLayout();
    if (repaint && child_)
        child_->update();
}

void GQCImageStatic::SetZoom(int16_t numerator, int16_t denominator, bool keepCentre)
{
    GQPoint centre;
    // The centre is taken in image pixels while the old factors still apply. At 1/1 with 0 to 100
    // visible it is 50; at 2/1 that is zoomed 100, and with 100 pixels still visible the scroll
    // becomes 50.
    if (keepCentre)
        centre = ZoomToImage(GQPoint{int16_t((visibleRect_.left + visibleRect_.right) / 2),
                                     int16_t((visibleRect_.top + visibleRect_.bottom) / 2)},
                             false);
    numerator_ = std::max<int16_t>(numerator, 1);
    denominator_ = std::max<int16_t>(denominator, 1);
    RecalcLayout();
    if (keepCentre) {
        GQPoint c = ImageToZoom(centre, false);
        ScrollTo(GQPoint{int16_t(std::max(0, c.x - visibleRect_.Width() / 2)),
                         int16_t(std::max(0, c.y - visibleRect_.Height() / 2))},
                 false);
    }
    update();
    if (child_)
        child_->update();
}

void GQCImageStatic::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A resize can arrive before the first SetImage, when there is no child to lay out.
    if (!child_)
        return;
    child_->setGeometry(ChildGeometry());
    childRect_ = ToGQRect(child_->rect());
    RecalcLayout();
}
