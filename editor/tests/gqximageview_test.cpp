/*
 * Drives an image view and checks coordinate conversion, zoom and scrolling, timed outline
 * redrawing, and that edits and repaints leave the right pixels on screen. Each test starts with
 * Show, which puts a gradient picture in a client area of a given size. The drawn surface is read
 * back as an image, so drawing checks can compare one capture with another. Idle work is called by
 * hand, and the clock is faked where timing matters.
 */
#include "gqximageview.h"

#include "editorviewtesting.h"
#include "gqxdisplaylist.h"
#include "gqxdisplaylistitem.h"
#include "gqxmaskselect.h"
#include "gqxtoolonclick.h"

#include "platform/docview/commandupdate.h"
#include "platform/testing/fakeclock.h"

#include <functional>

#include <QScrollBar>

using namespace editortest;

namespace {

using ImageViewTest = ViewTest;

bool Enabled(GQXImageView& view, unsigned id)
{
    platform::CommandUpdate update(id);
    update.DoUpdate(view);
    return update.IsEnabled();
}

QRgb At(const QImage& surface, int x, int y) { return surface.pixel(x, y) & 0xFFFFFF; }

// The picture's size and colour planes, to tell whether an edit changed it.
std::vector<uint8_t> Pixels(GQXImage* image)
{
    std::vector<uint8_t> all = ReadPlanes(image, image->Mode() == ModeGray ? ChannelsGray : ChannelsRGB);
    // The size goes in front so that a turn or crop counts as a change even if the bytes matched.
    // Each side is stored in one byte, which is enough for sides below 256.
    all.insert(all.begin(), {uint8_t(image->Width()), uint8_t(image->Height())});
    return all;
}

} // namespace

TEST_F(ImageViewTest, ClientAndPictureCoordinatesAtThreeToOne)
{
    Show(Gradient(40, 30), 60, 60, 3, 1);
    GQPoint p;
    view->ClientToImage(GQPoint{0, 0}, p, false);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // Client 2 at 3/1 is picture 0.67: false cuts it down to 0, true rounds it to 1.
    view->ClientToImage(GQPoint{2, 2}, p, false);
    EXPECT_EQ(p.x, 0);
    view->ClientToImage(GQPoint{2, 2}, p, true);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    GQRect r;
    view->ImageRectToClient(GQRect{1, 1, 2, 2}, r);
    EXPECT_TRUE(r.Equals(GQRect{3, 3, 6, 6}));
    // Scrolled by 30 client pixels: client 0 is picture 10.
    view->ScrollBy(30, 0);
    view->ClientToImage(GQPoint{0, 0}, p, false);
    EXPECT_EQ(p.x, 10);
}

TEST_F(ImageViewTest, ASmallPictureSitsCentredAndIsDrawnAtItsZoom)
{
    Show(Gradient(100, 80), 400, 300, 1, 2);
    EXPECT_EQ(Port()->width(), 50);
    EXPECT_EQ(Port()->height(), 40);
    // Half the room left over: (400 - 50) / 2 = 175 and (300 - 40) / 2 = 130. The port's position
    // counts from the view's outer edge, so the frame is taken off.
    EXPECT_EQ(Port()->x() - view->frameWidth(), 175);
    EXPECT_EQ(Port()->y() - view->frameWidth(), 130);
    EXPECT_TRUE(view->ExtentRect().Equals(GQRect{0, 0, 50, 40}));
    EXPECT_TRUE(view->VisibleRect().Equals(GQRect{0, 0, 50, 40}));
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    const QImage shown = Compose();
    // Client (10, 7) shows picture pixel (20, 14).
    EXPECT_EQ(At(shown, 10, 7), qRgb(20, 14, 100) & 0xFFFFFF);
    EXPECT_EQ(At(shown, 49, 39), qRgb(98, 78, 100) & 0xFFFFFF);

    // At 5/1 the picture is larger than the window: no margins, scroll bars.
    view->OnZoomLevel(3);
    QApplication::processEvents();
    EXPECT_EQ(Port()->x(), view->frameWidth()) << "no margin";
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view->ExtentRect().Equals(GQRect{0, 0, 500, 400}));
}

TEST_F(ImageViewTest, ZoomingKeepsTheCentreAndTheCommandsFollowTheTable)
{
    Show(Gradient(200, 200), 100, 100);
    view->ScrollBy(50, 40);
    const GQRect before = view->VisibleRect();
    ASSERT_EQ(before.left, 50);
    ASSERT_EQ(before.top, 40);
    EXPECT_TRUE(view->RouteCommand(GQXImageView::kCmdZoomIn));
    int16_t num, den;
    view->GetZoom(num, den);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(den, 1);
    const GQRect& v = view->VisibleRect();
    EXPECT_EQ(v.Width(), before.Width());
    // The visible area is measured in zoomed pixels, so a centre kept at 2/1 lies at twice its
    // former coordinate. One pixel is allowed for the integer divisions.
    EXPECT_NEAR((v.left + v.right) / 2, (before.left + before.right) / 2 * 2, 1) << "the centre stays";
    EXPECT_NEAR((v.top + v.bottom) / 2, (before.top + before.bottom) / 2 * 2, 1);

    // Near the edge the visible area is moved back inside the picture.
    view->OnZoomLevel(7);
    view->ScrollBy(200, 200);
    view->OnZoomLevel(6);
    EXPECT_EQ(view->VisibleRect().right, 400);
    EXPECT_EQ(view->VisibleRect().bottom, 400);

    struct Case {
        int level;
        bool zoomIn, zoomOut;
    } cases[] = {{0, false, true}, {7, true, true}, {14, true, false}};
    // Level 0 is the largest zoom and 14 the smallest, so each end disables one direction.
    for (const Case& c : cases) {
        view->OnZoomLevel(c.level);
        EXPECT_EQ(Enabled(*view, GQXImageView::kCmdZoomIn), c.zoomIn) << c.level;
        EXPECT_EQ(Enabled(*view, GQXImageView::kCmdZoomOut), c.zoomOut) << c.level;
    }
    EXPECT_TRUE(Enabled(*view, GQXImageView::kCmdZoomLevel0 + 14));
    EXPECT_FALSE(Enabled(*view, GQXImageView::kCmdZoomLevel0 + 15)) << "beyond the table's 15 steps";
}

TEST_F(ImageViewTest, TheLargestZoomThatKeeps16BitCoordinatesIsTheLast)
{
    // At 6/1 the width is 5000 * 6 = 30000, which fits a signed 16-bit value; one step further
    // gives 35000.
    Show(Gradient(5000, 10), 200, 100, 6, 1);
    EXPECT_FALSE(Enabled(*view, GQXImageView::kCmdZoomIn));
    EXPECT_FALSE(Enabled(*view, GQXImageView::kCmdZoomLevel0 + 1)) << "7/1 of 5000 pixels passes 32767";
}

TEST_F(ImageViewTest, OutlinesAreRedrawnAtMostEvery100MsAndAtOnceAfterTheTickWraps)
{
    // Starts 200 ms before the 32-bit tick wraps and must exist before Show, so the document's
    // arrival is timed by it. The outline is drawn at 2^32 - 100, skipped at 2^32 - 40, and drawn
    // again at tick 10, which is 110 ms after the last draw.
    zvtest::FakeClock clock(1000000000, 0x100000000ull - 200);
    Show(Gradient(60, 40), 100, 100);
    GQXMaskSelect select;
    editortest::Points square{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    ASSERT_EQ(select.Select(doc->GetCurrentImage(), &square.list, kMergeReplace, false, 0), 0);
    const QImage plain = Compose();
    int draws = 0;
    QImage last = plain;
    auto idle = [&] {
        view->OnIdle();
        // A draw counts only if the surface changed from the last one seen, so the outline must
        // look different at each redraw to be counted.
        QImage now = Surface();
        if (now != last)
            ++draws;
        last = now;
    };
    idle(); // less than 100 ms after the document arrived
    EXPECT_EQ(draws, 0);
    clock.Advance(100);
    idle();
    EXPECT_EQ(draws, 1);
    clock.Advance(60);
    idle();
    EXPECT_EQ(draws, 1) << "60 ms later";
    // The 32-bit tick wrapped: now is below the last time.
    clock.Advance(50);
    ASSERT_LT(uint32_t(clock.TickMs()), 100u);
    idle();
    EXPECT_EQ(draws, 2);
}

TEST_F(ImageViewTest, ARepaintUnderInvertingFeedbackKeepsIt)
{
    Show(Gradient(60, 40), 60, 40);
    Select(33421);
    const QImage plain = Surface();
    Press(QPoint(5, 5));
    Move(QPoint(30, 20));
    const QImage banded = Surface();
    EXPECT_NE(banded, plain) << "the rubber band shows";
    // Inverting twice restores the pixels, so a repaint that drew the band a second time without
    // taking it off would leave it wrong or gone.
    view->Invalidate();
    EXPECT_EQ(Compose(), banded) << "taken off before the repaint and put back after";
    Release(QPoint(30, 20));
}

// Every kind of edit reaches the window: right after it the view shows what
// a full repaint shows, and that differs from what it showed before.
TEST_F(ImageViewTest, EveryEditShowsAtOnce)
{
    constexpr unsigned kGray = 33417, kRotateLeft = 32889, kCropToSelection = 33524, kRectangle = 33421;
    using Step = std::function<void(ImageViewTest&)>;
    struct Edit {
        const char* name;
        Step prepare; // what comes before, shown already
        Step run;
    };
    // The id is captured by value, since the returned function runs after this call has ended.
    auto command = [](unsigned id) { return [id](ImageViewTest& t) { t.doc->RouteCommand(id); }; };
    auto selectMiddle = [](ImageViewTest& t) {
        t.Select(kRectangle);
        t.Drag(QPoint(10, 8), {QPoint(40, 30)});
    };
    const std::vector<Edit> edits = {
        {"a filter", [](ImageViewTest&) {}, command(kGray)},
        {"a filter that turns the picture", [](ImageViewTest&) {}, command(kRotateLeft)},
        {"invert", [](ImageViewTest&) {}, command(GQXImageDocument::kCmdInvert)},
        {"a crop to the selection", selectMiddle, command(kCropToSelection)},
        {"undo", command(kGray), command(GQXImageDocument::kCmdUndo)},
        {"redo",
         [](ImageViewTest& t) {
             t.doc->RouteCommand(kGray);
             t.doc->RouteCommand(GQXImageDocument::kCmdUndo);
         },
         command(GQXImageDocument::kCmdRedo)},
        {"a fill click", selectMiddle,
         [](ImageViewTest& t) {
             // The click at (20, 20) lies inside the selection dragged from (10, 8) to (40, 30),
             // so the fill has pixels to change.
             t.Select(GQXToolFill::kCommand);
             t.Click(QPoint(20, 20));
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Show(Gradient(60, 40), 80, 60);
        edit.prepare(*this);
        // Both records are taken after prepare, so its own effect is not credited to the edit
        // under test.
        const QImage before = Compose();
        const std::vector<uint8_t> pixels = Pixels(doc->GetCurrentImage());
        edit.run(*this);
        ASSERT_NE(Pixels(doc->GetCurrentImage()), pixels) << "the edit changed the picture";
        const QImage shown = Compose();
        EXPECT_NE(shown, before);
        view->Invalidate();
        EXPECT_EQ(Compose(), shown) << "the window showed the old pixels";
        host.reset();
    }
}
