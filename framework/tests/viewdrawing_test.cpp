/*
 * Draws a picture through a real view window and compares the pixels on screen with those of the
 * picture. PictureView sets its extent in RecalcSizes and composes in Draw, where it also records
 * what it was asked to draw. The tests use that record to tell a mere repaint from a new
 * composition, and grab the viewport to check feedback drawn on top. In each test the application
 * and tile memory are declared before the picture, and the picture before the view, so they are
 * destroyed in the opposite order.
 */
#include "displaytesting.h"
#include "feedbackdrawing.h"
#include "gqrectconvert.h"
#include "gqxscreenxdc.h"
#include "gqxview.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace displaytest;

namespace {

// A view showing one picture at its own size at the top-left of its extent.
struct PictureView : GQXView {
    // The picture is borrowed, not owned, and must outlive the view.
    explicit PictureView(GQXImage* picture) : GQXView(Scrolling::ScrollView), picture(picture) {}
    void OnDocumentChanged() override {}
    void RecalcSizes() override
    {
        SetExtent(picture->Bounds());
        // The visible area keeps its origin but takes the size of the window, so it may be larger
        // than the picture: a 160 by 100 window over a 120 by 80 picture leaves a margin.
        GQRect v = VisibleRect();
        v.right = int16_t(v.left + ClientRect().Width());
        v.bottom = int16_t(v.top + ClientRect().Height());
        SetVisible(v);
    }
    unsigned GetViewType() override { return 0; }
    void Draw(GQXDisplayContext& dc, const GQRect& rect) override
    {
        ++draws;
        // Recorded before clipping to the picture, so a test can compare it with exactly the area
        // it invalidated.
        drawn = rect;
        GQRect place = picture->Bounds();
        // Moves the picture from document to view coordinates: with the visible area starting at
        // 30, the picture's left edge lies at -30.
        place.Offset(-VisibleRect().left, -VisibleRect().top);
        GQRect area;
        if (!area.SetIntersection(rect, place))
            return;
        dc.SetViewRect(area);
        dc.DrawImage(place, picture, picture->Bounds(), nullptr);
        dc.Flush();
    }
    GQXImage* picture;
    int draws = 0;
    GQRect drawn;
};

void Show(GQXView& view, int w, int h)
{
    view.show();
    // The frame takes its width on both sides, so it is added twice to leave a viewport of w by h.
    view.resize(w + 2 * view.frameWidth(), h + 2 * view.frameWidth());
    QApplication::processEvents();
}

} // namespace

TEST(ViewDrawing, AViewComposesItsPictureIntoItsSurfaceAndPaintsFromIt)
{
    int argc = 0;
    QApplication app(argc, nullptr);
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    auto picture = MakePicture(ModeRGB, 120, 80);
    PictureView view(picture.get());
    Show(view, 160, 100);
    ASSERT_GT(view.draws, 0);
    QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(7, 9), PixelOf(*picture, 7, 9));
    // The last pixel of the 120 by 80 picture; the next check, at x 130, lies beyond its right
    // edge.
    EXPECT_EQ(shown.pixel(119, 79), PixelOf(*picture, 119, 79));
    // The mask drops the alpha byte, which an RGB32 image reports as 255.
    EXPECT_EQ(shown.pixel(130, 50) & 0xFFFFFF, GQXView::kOutsideColour);

    // Painting again copies the surface; only an invalidated area is composed again.
    int draws = view.draws;
    view.viewport()->repaint();
    EXPECT_EQ(view.draws, draws);
    view.Invalidate(R(10, 10, 30, 20));
    view.viewport()->repaint();
    EXPECT_EQ(view.draws, draws + 1);
    EXPECT_TRUE(view.drawn.Equals(R(10, 10, 30, 20)));
    ASSERT_NE(view.WindowSurface(), nullptr);
    EXPECT_EQ(view.WindowSurface()->pixel(20, 15), PixelOf(*picture, 20, 15));
}

TEST(ViewDrawing, ARubberBandOverAPictureShowsAtOnceAndGoesWhenDrawnAgain)
{
    int argc = 0;
    QApplication app(argc, nullptr);
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    auto picture = MakePicture(ModeRGB, 240, 160);
    PictureView view(picture.get());
    Show(view, 280, 180);
    // Kept in the format the grab delivers, because the final comparison is with another
    // unconverted grab.
    const QImage before = view.viewport()->grab().toImage();
    DrawFeedbackRectangle(&view, R(40, 30, 180, 120), kFeedbackInvert, 1);
    DrawFeedbackFrame(&view, R(60, 50, 160, 100), 1, 8, nullptr);
    QApplication::processEvents();
    QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    SaveScreenshot(view.grab().toImage(), "view-picture-rubber-band");
    const QRgb p = PixelOf(*picture, 40, 30);
    EXPECT_EQ(shown.pixel(40, 30), qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
    // Lies within the rectangle but off its outline, and shows that the band is not filled.
    EXPECT_EQ(shown.pixel(100, 40), PixelOf(*picture, 100, 40));
    DrawFeedbackFrame(&view, R(60, 50, 160, 100), 0, 1, nullptr);
    // Inverting a second time restores the pixels: 200 becomes 55, and 55 becomes 200 again. The
    // area of the inner frame is invalidated afterwards and composed afresh.
    DrawFeedbackRectangle(&view, R(40, 30, 180, 120), kFeedbackInvert, 1);
    view.Invalidate(R(60, 50, 160, 100));
    QApplication::processEvents();
    EXPECT_EQ(view.viewport()->grab().toImage(), before);
}
