/*
 * Tests views and the document frames around them in a running Qt application, mostly by sending
 * events or slider actions and reading back rectangles, flags or painted pixels. ListView stands
 * in for a real view: it reports an extent of a chosen height and keeps the visible rectangle as
 * large as the client area. The view tests cover scrolling, mouse flags, cursor requests and mouse
 * tracking. The frame tests cover centring, fitting, minimum size and the painted edge. Layout
 * happens through queued events, so tests that show a window run processEvents before they
 * measure.
 */
#include "gqxdocframewindow.h"
#include "gqxdisplaycontext.h"
#include "gqxview.h"
#include "testapplication.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

// A view of a tall list with the view's own scroll bars.
struct ListView : GQXView {
    // The member height hides QWidget::height(), so inside this type and on its objects the name
    // means the document's height. The widget's own height has to be read through viewport() or a
    // rectangle.
    explicit ListView(int height = 1000, Scrolling s = Scrolling::OwnBars) : GQXView(s), height(height) {}
    void OnDocumentChanged() override {}
    void Draw(GQXDisplayContext&, const GQRect&) override {}
    // Keeps the top left corner of the visible part and takes its size from the client area, so a
    // resize does not lose the scroll position. With a visible top of 600 and a client 300 high,
    // the bottom becomes 900. Nothing is clamped to the extent here.
    void RecalcSizes() override
    {
        SetExtent(GQRect{0, 0, static_cast<int16_t>(ClientRect().Width()), static_cast<int16_t>(height)});
        GQRect v = VisibleRect();
        v.right = static_cast<int16_t>(v.left + ClientRect().Width());
        v.bottom = static_cast<int16_t>(v.top + ClientRect().Height());
        SetVisible(v);
    }
    unsigned GetViewType() override { return 0x100000; }
    // Sets both rectangles directly, so scroll arithmetic can be tested without showing the view
    // or depending on its real size.
    void SetRects(const GQRect& extent, const GQRect& visible)
    {
        SetExtent(extent);
        SetVisible(visible);
    }
    // Records the click for the tests. Returning true tells the view that the click was taken,
    // which TrackingStopsOnceTheMouseHasLeftUnlessTheViewHoldsIt relies on to have the mouse held.
    bool OnLButtonDown(GQPoint p, unsigned, unsigned flags) override
    {
        lastFlags = flags;
        lastPoint = p;
        return true;
    }
    int height;
    unsigned lastFlags = 0;
    GQPoint lastPoint;
};

// Adds the frame width on both sides, so w by h is what remains inside the frame before scroll
// bars take their share. Events are processed before returning, because the callers measure the
// view straight away.
void ShowWithClient(GQXView& view, int w, int h)
{
    view.show();
    view.resize(w + 2 * view.frameWidth(), h + 2 * view.frameWidth());
    // Room for a vertical bar when one is needed.
    QApplication::processEvents();
}

} // namespace

TEST(Views, TimerIdsRiseByOneForEveryView)
{
    TestApplication app;
    ListView a;
    ListView b(10, GQXView::Scrolling::ScrollView);
    // The first id is checked with a lower bound, not an exact value, because views made by
    // earlier tests in the same process may have used up ids already.
    EXPECT_GE(a.TimerId(), GQXView::kFirstTimerId);
    EXPECT_EQ(b.TimerId(), a.TimerId() + 1);
}

TEST(Views, OwnScrollBarsStopAtTheEndOfTheDocument)
{
    TestApplication app;
    ListView view;
    ShowWithClient(view, 200, 300);
    ASSERT_EQ(view.VisibleRect().Height(), view.viewport()->height());
    // The height is measured and not taken as 300, since a scroll bar or the style may change it.
    // The end position is the last top at which the visible part still lies within the document:
    // 1000 - 300 = 700 for a 300 high view.
    int visible = view.VisibleRect().Height();
    int end = 1000 - visible;
    QScrollBar* bar = view.verticalScrollBar();
    // The steps build on each other, so their order matters. With 300 visible the positions run
    // 700, 0, 0, 1, 301, 601, 700, 700 and 400. The min covers a view so tall that the second page
    // already reaches the end.
    struct Step {
        QAbstractSlider::SliderAction action;
        int expected;
    } steps[] = {
        {QAbstractSlider::SliderToMaximum, end},
        {QAbstractSlider::SliderToMinimum, 0},
        {QAbstractSlider::SliderSingleStepSub, 0},
        {QAbstractSlider::SliderSingleStepAdd, 1},
        {QAbstractSlider::SliderPageStepAdd, 1 + visible},
        {QAbstractSlider::SliderPageStepAdd, std::min(1 + 2 * visible, end)},
        {QAbstractSlider::SliderPageStepAdd, end}, // stops at the end
        {QAbstractSlider::SliderPageStepAdd, end},
        {QAbstractSlider::SliderPageStepSub, end - visible},
    };
    for (const Step& s : steps) {
        bar->triggerAction(s.action);
        EXPECT_EQ(view.VisibleRect().top, s.expected) << s.action;
        // The bar and the visible rectangle are checked separately, because a clamped step must
        // leave both at the same position.
        EXPECT_EQ(bar->value(), s.expected) << s.action;
    }
}

TEST(Views, OwnScrollBarRules)
{
    TestApplication app;
    ListView view;
    view.SetRects(GQRect{0, 0, 200, 1000}, GQRect{0, 600, 200, 900}); // extent 1000 high, 300 visible from 600
    // OwnBarPosition returns a position and does not scroll, so every vertical case counts from
    // 600. A page down gives 600 + 300 = 900, cut to 1000 - 300 = 700; a page up gives 300. The
    // thumb value matters for SliderMove, where 900 is cut to 700 and -5 to 0.
    struct Case {
        Qt::Orientation orientation;
        QAbstractSlider::SliderAction action;
        int thumb, expected;
    } cases[] = {
        {Qt::Vertical, QAbstractSlider::SliderPageStepAdd, 0, 700}, // stops at the end
        {Qt::Vertical, QAbstractSlider::SliderPageStepSub, 0, 300},
        {Qt::Vertical, QAbstractSlider::SliderToMaximum, 0, 700},
        {Qt::Vertical, QAbstractSlider::SliderToMinimum, 0, 0},
        {Qt::Vertical, QAbstractSlider::SliderSingleStepAdd, 0, 601},
        {Qt::Vertical, QAbstractSlider::SliderMove, 900, 700},
        {Qt::Vertical, QAbstractSlider::SliderMove, -5, 0},
        {Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd, 0, 0}, // nothing to scroll sideways
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.OwnBarPosition(c.orientation, c.action, c.thumb), c.expected) << c.action;
    // Now the extent is wider than the visible part: 300 of 1000 are visible from 100. A sideways
    // step is 16 units, giving 116 and 84, while the vertical step above was 1. The maximum is
    // 1000 - 300 = 700.
    view.SetRects(GQRect{0, 0, 1000, 100}, GQRect{100, 0, 400, 100});
    EXPECT_EQ(view.OwnBarPosition(Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd, 0), 116);
    EXPECT_EQ(view.OwnBarPosition(Qt::Horizontal, QAbstractSlider::SliderSingleStepSub, 0), 84);
    EXPECT_EQ(view.OwnBarPosition(Qt::Horizontal, QAbstractSlider::SliderToMaximum, 0), 700);
}

TEST(Views, AnExtentThatFitsShowsNoScrollBars)
{
    TestApplication app;
    ListView view(100);
    ShowWithClient(view, 200, 300);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    ListView tall(1000);
    ShowWithClient(tall, 200, 300);
    EXPECT_TRUE(tall.verticalScrollBar()->isVisible());
}

TEST(Views, ClicksCarryShiftAndCtrlFlags)
{
    TestApplication app;
    ListView view;
    ShowWithClient(view, 200, 300);
    // The event is built by hand and sent straight to the viewport, so the result does not depend
    // on where the real pointer is or which keys are down.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), view.viewport()->mapToGlobal(QPointF(12, 34)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(view.viewport(), &press);
    // The whole value is compared, so an extra bit in the flags fails the test as well as a
    // missing one.
    EXPECT_EQ(view.lastFlags, 0x1400u);
    EXPECT_EQ(view.lastPoint.x, 12);
    EXPECT_EQ(view.lastPoint.y, 34);
}

TEST(Views, MovingTheMouseStartsTheTrackingTimer)
{
    TestApplication app;
    ListView view;
    ShowWithClient(view, 200, 300);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), view.viewport()->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // A plain move without a button is enough to start tracking, and StopAutoScroll ends it again.
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_TRUE(view.IsTracking());
    view.StopAutoScroll();
    EXPECT_FALSE(view.IsTracking());
}

TEST(DocumentFrame, TheViewSitsCentredWithItsEdge)
{
    TestApplication app;
    struct Frame : GQXDocFrameWindow {
        // Forces the view to 200 by 100 whatever space is offered, so the expected position
        // follows from the client size alone.
        void AdjustViewRect(QRect& r) override { r.setSize(QSize(200, 100)); }
    } frame;
    auto* view = new ListView;
    frame.AttachView(view, nullptr);
    // The edge is added on both sides, which leaves exactly 400 by 300 for the view. Centring then
    // gives (400 - 200) / 2 = 100 across and (300 - 100) / 2 = 100 down.
    frame.Client()->resize(400 + 2 * GQXDocFrameWindow::kEdge, 300 + 2 * GQXDocFrameWindow::kEdge);
    frame.RecalcLayout(true);
    // The area starts inside the edge; the view's client lies 100, 100 into it.
    QRect client = view->geometry().adjusted(view->frameWidth(), view->frameWidth(), -view->frameWidth(),
                                             -view->frameWidth());
    EXPECT_EQ(client, QRect(GQXDocFrameWindow::kEdge + 100, GQXDocFrameWindow::kEdge + 100, 200, 100));
    GQRect min;
    frame.GetMinClientRect(min);
    EXPECT_EQ(min.Width(), 128);
    EXPECT_EQ(min.Height(), 128);
}

TEST(DocumentFrame, FitsItsSizeToWhatTheViewWants)
{
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    struct Frame : GQXDocFrameWindow {
        // Asks for 300 by 200 measured from the current corner and ignores the largest size on
        // offer. Returning true says that there is an ideal size to fit to.
        bool GetIdealClientRect(const GQRect& current, const GQRect& largest, GQRect& result) override
        {
            result = GQRect{current.left, current.top, static_cast<int16_t>(current.left + 300),
                            static_cast<int16_t>(current.top + 200)};
            return true;
        }
    };
    auto* frame = new Frame;
    frame->AttachView(new ListView, nullptr);
    app.GetMainFrame()->AddChildFrame(frame);
    // The frame starts at a size unlike the wanted one, so the fit has something to change.
    frame->resize(500, 400);
    frame->show();
    QApplication::processEvents();
    frame->FitFrameToView();
    EXPECT_TRUE(frame->IsFitted());
    // The client rectangle still contains the edge. DeflateClientRect takes it off, and what is
    // left must be the 300 by 200 the frame asked for.
    QRect area = frame->Client()->rect();
    frame->DeflateClientRect(area);
    EXPECT_EQ(area.size(), QSize(300, 200));
    app.ExitInstance();
}

TEST(Views, AScrollViewPaintsGreyOutsideItsExtent)
{
    TestApplication app;
    struct Small : ListView {
        Small() : ListView(50, Scrolling::ScrollView) {}
        // The extent stays 50 by 50 while the visible part covers the whole client, so most of the
        // viewport lies outside the document and has to be painted by the view itself.
        void RecalcSizes() override
        {
            SetExtent(GQRect{0, 0, 50, 50});
            SetVisible(GQRect{0, 0, static_cast<int16_t>(ClientRect().Width()), static_cast<int16_t>(ClientRect().Height())});
        }
        void Draw(GQXDisplayContext& dc, const GQRect& rect) override
        {
            drawn = rect;
            dc.GetDC()->fillRect(QRect(0, 0, 50, 50), Qt::red);
        }
        GQRect drawn;
    } view;
    ShowWithClient(view, 200, 150);
    QImage image = view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    // pixel() returns the alpha byte on top of the colour, so it is masked off before comparing.
    EXPECT_EQ(image.pixel(100, 100) & 0xFFFFFF, GQXView::kOutsideColour);
    // Draw receives the full client area, 200 by 150, and not the part cut to the extent.
    EXPECT_EQ(view.drawn.Width(), 200);
    EXPECT_EQ(view.drawn.Height(), 150);
}

TEST(DocumentFrame, CannotBeMadeSmallerThanItsMinimumClientWithFrameAndScrollBars)
{
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    auto* frame = new GQXDocFrameWindow;
    frame->AttachView(new ListView, nullptr);
    app.GetMainFrame()->AddChildFrame(frame);
    frame->resize(400, 300);
    frame->show();
    QApplication::processEvents();
    // Whatever the title bar and borders take up is measured from the shown frame, as it differs
    // between styles. The minimum is then 128 plus this plus one scroll bar's thickness in both
    // directions.
    QSize decoration = frame->size() - frame->Client()->size();
    int scroll = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(frame->minimumSize(), QSize(128 + decoration.width() + scroll, 128 + decoration.height() + scroll));
    app.ExitInstance();
}

TEST(DocumentFrame, AMaximisedFrameShowsEtchedBands)
{
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    struct Frame : GQXDocFrameWindow {
        // A view of 20 by 20 stays in the middle of the client, so column 5, where the pixels are
        // read, shows the frame's own painting from top to bottom.
        void AdjustViewRect(QRect& r) override { r.setSize(QSize(20, 20)); }
    };
    auto* frame = new Frame;
    frame->AttachView(new ListView, nullptr);
    app.GetMainFrame()->AddChildFrame(frame);
    frame->resize(300, 300);
    frame->show();
    QApplication::processEvents();
    // The colours come from the palette, which keeps the test independent of the style in use.
    QRgb face = frame->palette().color(QPalette::Button).rgb();
    QRgb dark = frame->palette().color(QPalette::Dark).rgb();
    QRgb light = frame->palette().color(QPalette::Light).rgb();
    QImage restored = frame->Client()->grab().toImage();
    int h = restored.height();
    for (int y : {0, 1, h - 3, h - 1})
        EXPECT_EQ(restored.pixel(5, y), face) << y;
    frame->showMaximized();
    QApplication::processEvents();
    QImage maximised = frame->Client()->grab().toImage();
    // The maximised client has another height, so the rows counted from the bottom need the new
    // value.
    h = maximised.height();
    // A band is a dark row with a light one under it. The top one fills rows 0 and 1 and the face
    // starts again at row 2; the lower one is probed at h - 3 and h - 1.
    EXPECT_EQ(maximised.pixel(5, 0), dark);
    EXPECT_EQ(maximised.pixel(5, 1), light);
    EXPECT_EQ(maximised.pixel(5, 2), face);
    EXPECT_EQ(maximised.pixel(5, h - 3), dark);
    EXPECT_EQ(maximised.pixel(5, h - 1), light);
    app.ExitInstance();
}

TEST(Views, ShiftOrCtrlOverTheViewAsksForTheCursorAgain)
{
    TestApplication app;
    struct Asking : ListView {
        bool OnSetCursor(GQPoint, unsigned flags) override
        {
            ++asked;
            return true;
        }
        int asked = 0;
    } view;
    ShowWithClient(view, 200, 150);
    // A key event carries no mouse position, so the real pointer has to be over the view.
    // Platforms that refuse to move it skip the test.
    QCursor::setPos(view.viewport()->mapToGlobal(QPoint(50, 50)));
    if (view.viewport()->mapFromGlobal(QCursor::pos()) != QPoint(50, 50))
        GTEST_SKIP() << "this platform cannot place the mouse";
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The count is read afresh for each key, because placing the pointer may have led to
        // cursor requests of its own.
        int before = view.asked;
        QKeyEvent key(type, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        EXPECT_EQ(view.asked, before + 1);
    }
    // An ordinary letter must not ask for the cursor, even with the pointer over the view.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    int before = view.asked;
    QApplication::sendEvent(&view, &letter);
    EXPECT_EQ(view.asked, before);
}

TEST(Views, TrackingStopsOnceTheMouseHasLeftUnlessTheViewHoldsIt)
{
    TestApplication app;
    ListView view;
    ShowWithClient(view, 200, 150);
    QPoint inside = view.viewport()->mapToGlobal(QPoint(50, 50));
    QCursor::setPos(inside);
    if (QCursor::pos() != inside)
        GTEST_SKIP() << "this platform cannot place the mouse";
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    ASSERT_TRUE(view.IsTracking());
    // The pointer is still inside, so the check must leave tracking on.
    view.CheckMouseLeft();
    EXPECT_TRUE(view.IsTracking());

    // A click the view takes (OnLButtonDown returns true) holds the mouse.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
    // The viewport is at most 200 by 150, so this point is well outside. Tracking goes on only
    // because the press is still held.
    QCursor::setPos(view.viewport()->mapToGlobal(QPoint(500, 500)));
    view.CheckMouseLeft();
    EXPECT_TRUE(view.IsTracking());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 500), QPointF(500, 500), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The release ends the hold. The pointer has not moved since, so the next check finds it
    // outside and stops tracking.
    QApplication::sendEvent(view.viewport(), &release);
    view.CheckMouseLeft();
    EXPECT_FALSE(view.IsTracking());
}
