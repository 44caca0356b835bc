/*
 * Turns Qt events into the view's virtual calls and shows the view through a backing image.
 * Invalidate only adds to stale_ and asks for a paint; the paint, or anyone calling WindowSurface,
 * then composes the stale parts through Draw and copies the result to the screen. Scrolling moves
 * visible_, and the bars are made to agree under settingBars_, which keeps their change from
 * scrolling a second time. Mouse moves start a polling timer that ends tracking once the pointer
 * has gone.
 */
#include "gqxview.h"

#include "gqrectconvert.h"
#include "gqxscreenxdc.h"
#include "toolcursor.h"

#include "platform/docview/childframe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

unsigned nextTimerId = GQXView::kFirstTimerId;

unsigned FlagsOf(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kMouseShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kMouseCtrl;
    return flags;
}

} // namespace

GQXView::GQXView(Scrolling scrolling) : scrolling_(scrolling), timerId_(nextTimerId++)
{
    // Without this Qt sends moves only while a button is down, and neither hover cursors nor the
    // tracking timer would work.
    viewport()->setMouseTracking(true);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    trackingTimer_.setInterval(kTrackingPeriodMs);
    connect(&trackingTimer_, &QTimer::timeout, this, [this] { CheckMouseLeft(); });
    // A scroll view follows its bars through scrollContentsBy instead, so connecting both would
    // move it twice.
    if (!IsScrollView()) {
        connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
                [this](int action) { ApplyOwnBarAction(Qt::Vertical, action); });
        connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
                [this](int action) { ApplyOwnBarAction(Qt::Horizontal, action); });
    }
}

GQXView::~GQXView() { trackingTimer_.stop(); }

void GQXView::FitFrameToView()
{
    RecalcSizes();
    if (platform::ChildFrame* frame = GetParentFrame())
        frame->RecalcLayout(true);
    // Reads the extent and visible rectangles, so it has to follow RecalcSizes.
    UpdateScrollSizes();
    Invalidate();
}

void GQXView::StartAutoScroll()
{
    tracking_ = true;
    trackingTimer_.start();
}

void GQXView::StopAutoScroll()
{
    tracking_ = false;
    trackingTimer_.stop();
}

void GQXView::Invalidate()
{
    stale_ = viewport()->rect();
    viewport()->update();
}

void GQXView::Invalidate(const GQRect& rect)
{
    QRect r = ToQRect(rect);
    stale_ += r;
    viewport()->update(r);
}

QImage* GQXView::WindowSurface()
{
    QSize size = viewport()->size();
    if (size.isEmpty())
        return nullptr;
    // A new size drops the old pixels, so the whole viewport becomes stale and is composed below
    // before the image is handed out.
    if (surface_.size() != size) {
        surface_ = QImage(size, QImage::Format_RGB32);
        if (surface_.isNull())
            return nullptr;
        surface_.fill(palette().color(QPalette::Base));
        stale_ = viewport()->rect();
    }
    ComposeStale();
    return &surface_;
}

void GQXView::SurfaceChanged(const QRect& rect) { viewport()->update(rect); }

void GQXView::ScrollWindow(int dx, int dy, const QRect& area)
{
    QRect clip = area & viewport()->rect();
    // WindowSurface also composes what is stale, so only current pixels are moved; otherwise an
    // old patch would move away from the area recorded for it.
    if (clip.isEmpty() || !WindowSurface())
        return;
    // Source and target overlap in the same image, so the pixels are copied out first.
    QImage moved = surface_.copy(clip);
    {
        QPainter painter(&surface_);
        painter.setClipRect(clip);
        painter.drawImage(clip.topLeft() + QPoint(dx, dy), moved);
    }
    // What the moved area no longer covers has to be drawn anew. For a clip of rows 0 to 49 and dy
    // -10, the moved part covers rows up to 39, leaving 40 to 49 stale.
    QRegion uncovered(clip);
    uncovered -= clip.translated(dx, dy);
    stale_ += uncovered;
    viewport()->update(clip);
}

void GQXView::ComposeStale()
{
    if (stale_.isEmpty())
        return;
    // Emptied before composing, so that an area invalidated by the hooks or by Draw stays recorded
    // for the next round, and a nested WindowSurface call does not compose the same parts again.
    QRegion stale = stale_;
    stale_ = QRegion();
    BeforeCompose();
    for (const QRect& r : stale)
        Compose(r);
    AfterCompose();
}

void GQXView::Compose(const QRect& rect)
{
    QPainter painter(&surface_);
    // Views draw whole rows and cells; what lies outside rect is current already.
    painter.setClipRect(rect);
    if (IsScrollView()) {
        // Outside the scrollable extent only the background colour shows.
        QRegion outside(rect);
        // The extent's origin lies at minus the scroll position. With visible_.left 30 and an
        // extent 200 wide, it covers client columns -30 to 169, and the outside colour starts at
        // 170.
        outside -= QRect(-visible_.left, -visible_.top, extent_.Width(), extent_.Height());
        for (const QRect& r : outside)
            painter.fillRect(r, QColor::fromRgb(kOutsideColour));
    }
    // Passed through the virtual GetUpdateRect, so a derived view can change the area. If that
    // reports none, Draw gets the whole viewport, while the painter's clip still limits what
    // changes to rect.
    pendingUpdate_ = rect;
    QRect area;
    if (!GetUpdateRect(area))
        area = viewport()->rect();
    if (!composer_)
        composer_ = std::make_unique<GQXScreenXDC>();
    composer_->Attach(&painter);
    composer_->SetMaskMode(false);  // every Draw starts as on a new context
    Draw(*composer_, ToGQRect(area));
    // The composer outlives this call but the painter does not, so it has to be released here.
    composer_->Detach();
}

void GQXView::OnInitialUpdate()
{
    platform::View::OnInitialUpdate();
    OnDocumentChanged();
    if (platform::ChildFrame* frame = GetParentFrame())
        frame->RecalcLayout(true);
}

void GQXView::OnActivateView(bool activate, platform::View*, platform::View*)
{
    // Only a real change reaches OnActivate or OnDeactivate; repeated notifications are dropped.
    // The flag is set again below, so overrides need not call the base.
    if (activate && !active_)
        OnActivate();
    else if (!activate && active_)
        OnDeactivate();
    active_ = activate;
}

bool GQXView::GetUpdateRect(QRect& rect)
{
    if (pendingUpdate_.isEmpty())
        return false;
    rect = pendingUpdate_;
    pendingUpdate_ = QRect();
    return true;
}

void GQXView::SetScrollBarPositions(GQPoint point, bool)
{
    // setValue calls scrollContentsBy at once, which would shift visible_ again although the
    // caller has already moved it.
    settingBars_ = true;
    horizontalScrollBar()->setValue(point.x);
    verticalScrollBar()->setValue(point.y);
    settingBars_ = false;
}

void GQXView::GetScrollPoint(GQPoint& point)
{
    point = GQPoint{static_cast<int16_t>(horizontalScrollBar()->value()),
                    static_cast<int16_t>(verticalScrollBar()->value())};
}

void GQXView::UpdateScrollSizes()
{
    settingBars_ = true;
    if (IsScrollView()) {
        // The range is the part that does not fit: an extent of 1000 in a client width of 300
        // scrolls from 0 to 700, and content that fits gives 0 and hides the bar.
        int w = std::max(0, extent_.Width() - client_.Width());
        int h = std::max(0, extent_.Height() - client_.Height());
        horizontalScrollBar()->setRange(0, w);
        verticalScrollBar()->setRange(0, h);
        horizontalScrollBar()->setPageStep(client_.Width());
        verticalScrollBar()->setPageStep(client_.Height());
        horizontalScrollBar()->setSingleStep(kScrollViewLine);
        verticalScrollBar()->setSingleStep(kScrollViewLine);
        setHorizontalScrollBarPolicy(w > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(h > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    } else {
        struct {
            QScrollBar* bar;
            int extent, visible;
            Qt::Orientation orientation;
        } bars[] = {{horizontalScrollBar(), extent_.Width(), visible_.Width(), Qt::Horizontal},
                    {verticalScrollBar(), extent_.Height(), visible_.Height(), Qt::Vertical}};
        for (auto& b : bars) {
            bool needed = b.extent > b.visible;
            b.bar->setEnabled(needed);
            b.bar->setRange(0, needed ? b.extent - b.visible : 0);
            b.bar->setPageStep(std::max(1, b.visible));
            Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
            if (b.orientation == Qt::Horizontal)
                setHorizontalScrollBarPolicy(policy);
            else
                setVerticalScrollBarPolicy(policy);
        }
    }
    // Set after the ranges, since a bar clamps its value to them. With a range of 0 to 700 a left
    // of 750 becomes 700, and a scroll view then moves visible_ back by 50.
    horizontalScrollBar()->setValue(visible_.left);
    verticalScrollBar()->setValue(visible_.top);
    settingBars_ = false;
    if (IsScrollView()) {
        // The bars may have clamped the position.
        visible_.Offset(horizontalScrollBar()->value() - visible_.left, verticalScrollBar()->value() - visible_.top);
    }
}

void GQXView::ScrollBy(int dx, int dy)
{
    // The full delta is applied even where a bar would clamp, so callers limit it first, as
    // ApplyOwnBarAction does through OwnBarPosition.
    visible_.Offset(dx, dy);
    SetScrollBarPositions(GQPoint{visible_.left, visible_.top}, true);
    Invalidate();
}

// Works out the target without moving anything, then limits it so that the last page stays full.
// With an extent height of 45, a visible height of 10 and a top of 30, the first page down gives
// 40, which is cut to 35 because 40 + 10 exceeds 45. Actions not listed leave the position alone.
int GQXView::OwnBarPosition(Qt::Orientation orientation, int action, int thumb) const
{
    bool vertical = orientation == Qt::Vertical;
    int current = vertical ? visible_.top : visible_.left;
    int visibleSize = vertical ? visible_.Height() : visible_.Width();
    int line = vertical ? 1 : kLineStep;
    int value = current;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        value = current - line;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        value = current + line;
        break;
    case QAbstractSlider::SliderPageStepSub:
        value = current - visibleSize;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        value = current + visibleSize;
        break;
    case QAbstractSlider::SliderMove:
        value = thumb;
        break;
    case QAbstractSlider::SliderToMinimum:
        value = vertical ? 0 : extent_.left;
        break;
    case QAbstractSlider::SliderToMaximum:
        // Deliberately past the last full page; the limit below brings it back, in the same
        // example from 44 to 35.
        value = vertical ? extent_.Height() - 1 : extent_.right;
        break;
    default:
        return current;
    }
    if (value < 0)
        value = 0;
    if (vertical) {
        if (value + visibleSize > extent_.Height())
            value = extent_.Height() - visibleSize;
    } else if (value > extent_.right - visibleSize) {
        value = extent_.right - visibleSize;
    }
    return value;
}

void GQXView::ApplyOwnBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    int current = orientation == Qt::Vertical ? visible_.top : visible_.left;
    // Qt has already moved the slider position when it reports an action but has not yet changed
    // the value, so sliderPosition is where a dragged thumb stands.
    int value = OwnBarPosition(orientation, action, bar->sliderPosition());
    // The bar shows where the view goes; ScrollBy moves the view there.
    settingBars_ = true;
    // Takes back Qt's own step, which Qt would otherwise apply as the value after this handler
    // returns.
    bar->setSliderPosition(current);
    settingBars_ = false;
    if (value != current) {
        if (orientation == Qt::Vertical)
            ScrollBy(0, value - current);
        else
            ScrollBy(value - current, 0);
        // Paints at once instead of waiting for the event loop, so the contents keep up with a
        // dragged thumb.
        viewport()->repaint();
    }
}

void GQXView::scrollContentsBy(int dx, int dy)
{
    if (settingBars_)
        return;
    if (IsScrollView()) {
        // Qt passes the distance the contents move, which is opposite to the bar: a bar going from
        // 0 to 8 gives dy -8, and visible_ moves down by 8.
        visible_.Offset(-dx, -dy);
        Invalidate();
    }
}

void GQXView::paintEvent(QPaintEvent* event)
{
    if (!WindowSurface())
        return;
    QPainter painter(viewport());
    painter.drawImage(event->rect(), surface_, event->rect());
}

void GQXView::resizeEvent(QResizeEvent* event)
{
    platform::View::resizeEvent(event);
    QRect r = viewport()->rect();
    client_ = ToGQRect(QRect(QPoint(0, 0), r.size()));
    RecalcSizes();
    if (viewport()->size() != r.size()) {
        // The layout moved the viewport (a view that centres its contents with margins).
        client_ = ToGQRect(viewport()->rect());
        RecalcSizes();
    }
    UpdateScrollSizes();
    Invalidate();
}

void GQXView::mousePressEvent(QMouseEvent* event)
{
    GQPoint p = ToGQPoint(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // A right click during a left-button drag is ignored, so it cannot interrupt the gesture.
        if (!(event->buttons() & Qt::LeftButton))
            OnRightClick(p);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    captured_ = OnLButtonDown(p, QEvent::MouseButtonPress, FlagsOf(event->modifiers()));
}

void GQXView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    OnLButtonUp(ToGQPoint(event->position().toPoint()), FlagsOf(event->modifiers()));
    captured_ = false;
}

void GQXView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(ToGQPoint(event->position().toPoint()), QEvent::MouseButtonDblClick,
                        FlagsOf(event->modifiers()));
}

void GQXView::mouseMoveEvent(QMouseEvent* event)
{
    // The timer stops when the pointer leaves, so the first move after its return starts it again.
    if (!tracking_)
        StartAutoScroll();
    GQPoint p = ToGQPoint(event->position().toPoint());
    if (!OnSetCursor(p, FlagsOf(event->modifiers())))
        viewport()->unsetCursor();
    OnMouseMove(p, FlagsOf(event->modifiers()));
}

void GQXView::AskForCursor()
{
    // A modifier key can change the cursor while the mouse rests, so no move event would ask for
    // it. The keyboard is queried directly to include the key that has just changed.
    QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pos) && !OnSetCursor(ToGQPoint(pos), FlagsOf(QApplication::queryKeyboardModifiers())))
        viewport()->unsetCursor();
}

void GQXView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt)
        AskForCursor();
    platform::View::keyPressEvent(event);
}

void GQXView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt)
        AskForCursor();
    platform::View::keyReleaseEvent(event);
}

// The tracking timer is a QTimer with its own connection and does not arrive here.
void GQXView::timerEvent(QTimerEvent* event) { OnTimer(event->timerId()); }

void GQXView::CheckMouseLeft()
{
    if (captured_)
        return;
    QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    // The position alone is not enough: another window may cover the view there, and that counts
    // as having left.
    if (viewport()->rect().contains(pos) && QApplication::widgetAt(QCursor::pos()) == viewport())
        return;
    StopAutoScroll();
}
