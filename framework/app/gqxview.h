#pragma once
// The framework's view: turns window events into a few operations in the
// framework's own terms (16-bit points, key flags, rectangles), keeps the
// rectangles of what it shows, scrolls either as a scroll view (line 8, page
// the client size) or with its own scroll-bar rules, and runs a 10 ms timer
// from the first mouse move until the mouse has left it.
//
// The client area is kept as a window surface (a backing image): an
// invalidated area is composed again into it through a GQXScreenXDC, feedback
// drawing changes it at once, and painting only copies it to the screen.
#include "gqmidleeventhandler.h"
#include "gqrect.h"

#include "platform/docview/view.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <memory>

class GQXDisplayContext;
class GQXScreenXDC;

// Key flags passed with mouse positions.
enum EditorMouseFlags : unsigned {
    kMouseShift = 0x400,
    kMouseCtrl = 0x1000,
};

class GQXView : public platform::View, public GQMIdleEventHandler {
public:
    enum class Scrolling {
        ScrollView, // scroll bars as a scroll view has them
        OwnBars,    // the view's own rules (contact sheets)
    };
    static constexpr int kLineStep = 16;
    static constexpr int kScrollViewLine = 8;
    static constexpr int kTrackingPeriodMs = 10;
    static constexpr unsigned kFirstTimerId = 20000;
    static constexpr QRgb kOutsideColour = 0xBBBBBB;

    explicit GQXView(Scrolling scrolling);
    ~GQXView() override;

    bool IsScrollView() const { return scrolling_ == Scrolling::ScrollView; }

    virtual void OnDocumentChanged() = 0;
    virtual void FitFrameToView();
    virtual bool OnSetCursor(GQPoint point, unsigned flags) { return false; }
    virtual void OnLButtonDblClk(GQPoint point, unsigned message, unsigned flags) {}
    // True makes the view capture the mouse.
    virtual bool OnLButtonDown(GQPoint point, unsigned message, unsigned flags) { return false; }
    virtual void OnMouseMove(GQPoint point, unsigned flags) {}
    virtual void OnLButtonUp(GQPoint point, unsigned flags) {}
    virtual void OnMouseEvent(GQPoint point, unsigned flags) {}
    virtual void StartAutoScroll();
    virtual void StopAutoScroll();
    // Draws the part of the view in rect (client coordinates) through dc, a
    // GQXScreenXDC on the window surface.
    virtual void Draw(GQXDisplayContext& dc, const GQRect& rect) = 0;
    virtual void OnTimer(int timerId) {}
    virtual void OnActivate() { active_ = true; }
    virtual void OnDeactivate() { active_ = false; }
    void Invalidate();
    virtual void Invalidate(const GQRect& rect);
    virtual void RecalcSizes() = 0;
    virtual void ScrollBy(int dx, int dy);
    virtual void OnRightClick(GQPoint point) {}
    virtual void UpdateScrollSizes();
    virtual unsigned GetViewType() = 0;
    // The update rectangle of the paint in progress (cleared by the call).
    virtual bool GetUpdateRect(QRect& rect);
    virtual void SetScrollBarPositions(GQPoint point, bool redraw);
    virtual void GetScrollPoint(GQPoint& point);

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, platform::View* activated, platform::View* deactivated) override;
    void OnIdle() override {}

    // What the tracking timer does: stops tracking once the mouse has left the
    // view (unless the view holds the mouse).
    void CheckMouseLeft();

    unsigned TimerId() const { return timerId_; }
    bool IsActive() const { return active_; }
    bool IsTracking() const { return tracking_; }
    const GQRect& ClientRect() const { return client_; }
    const GQRect& ExtentRect() const { return extent_; }
    const GQRect& VisibleRect() const { return visible_; }

    // The window surface, composed up to date; null while the view has no
    // client area. Drawing on it shows once SurfaceChanged is called.
    QImage* WindowSurface();
    void SurfaceChanged(const QRect& rect);
    // Moves what the window shows inside area by (dx, dy), as a scroll of
    // that part of the window; only the part it uncovers is drawn again.
    void ScrollWindow(int dx, int dy, const QRect& area);

    // Where a scroll-bar action leaves the visible rectangle's top (vertical) or
    // left (horizontal) with the view's own scroll bars.
    int OwnBarPosition(Qt::Orientation orientation, int action, int thumb) const;

protected:
    // Around every composing of stale parts of the surface (inverting
    // feedback is taken off before and put back after).
    virtual void BeforeCompose() {}
    virtual void AfterCompose() {}
    void SetExtent(const GQRect& extent) { extent_ = extent; }
    void SetVisible(const GQRect& visible) { visible_ = visible; }
    int LineStep() const { return kLineStep; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void AskForCursor();
    // Composes the stale parts of the surface again.
    void ComposeStale();
    void Compose(const QRect& rect);
    void ApplyOwnBarAction(Qt::Orientation orientation, int action);

    Scrolling scrolling_;
    bool active_ = false;
    bool tracking_ = false;
    bool captured_ = false;
    bool settingBars_ = false;
    unsigned timerId_;
    QTimer trackingTimer_;
    GQRect client_;
    GQRect extent_;
    GQRect visible_;
    QRect pendingUpdate_;
    QImage surface_;
    QRegion stale_;
    // Kept between repaints so that its composing image is too.
    std::unique_ptr<GQXScreenXDC> composer_;
};
