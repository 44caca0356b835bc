/*
 * Tests the image control and the preview built on it by comparing rectangles and rendered pixels
 * with a known 100 by 50 picture. The control shows the picture in a child window, centred if it
 * fits and scrolled if it does not, and converts points between image and zoomed units. The
 * preview adds a frame that the mouse can drag within the window, with hooks called at the start,
 * on movement and at the end. Widgets need the application object, which the fixture creates
 * first.
 */
#include "displaytesting.h"
#include "gqximagepreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

using namespace displaytest;

namespace {

struct Controls : testing::Test {
    // QApplication keeps a reference to argc, so argc is declared before app and outlives it.
    int argc = 0;
    QApplication app{argc, nullptr};
    std::unique_ptr<GQXMemoryImage> picture = MakePicture(ModeRGB, 100, 50);
};

QImage Render(QWidget* widget)
{
    // The fixed format gives opaque pixels, so they compare directly with qRgb values.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A preview that counts its drag hooks.
struct Preview : GQXImagePreview {
    void OnFrameDragBegin() override { ++begun; }
    // Moves the frame from inside its own hook on purpose. If that call took effect, the frame
    // would jump to the corner and the rectangle checked after the first drag step would be wrong.
    void OnFrameMoved() override
    {
        ++moved;
        MoveFrameTo(GQPoint{0, 0}, true); // ignored while the hook runs
    }
    void OnFrameDragEnd() override { ++ended; }
    int begun = 0, moved = 0, ended = 0;
};

} // namespace

TEST_F(Controls, APictureSmallerThanTheWindowIsCentred)
{
    GQCImageStatic control;
    control.resize(200, 200);
    control.show();
    // A null picture is refused both before and after a real one is set, and the second refusal
    // must leave the current picture in place.
    EXPECT_FALSE(control.SetImage(nullptr));
    ASSERT_TRUE(control.SetImage(picture.get()));
    auto other = MakePicture(ModeGray, 10, 10);
    EXPECT_FALSE(control.SetImage(nullptr));
    EXPECT_EQ(control.Image(), picture.get());
    ASSERT_NE(control.Child(), nullptr);
    EXPECT_EQ(control.Child()->objectName(), QStringLiteral("GQCImageWnd"));
    EXPECT_TRUE(control.ChildRect().Equals(R(0, 0, 200, 200)));
    EXPECT_TRUE(control.VisibleRect().Equals(R(0, 0, 100, 50)));
    QApplication::processEvents();
    const QImage shown = Render(control.Child());
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    // The free space is split evenly: (200 - 100) / 2 = 50 across and (200 - 50) / 2 = 75 down.
    // The picture therefore covers 50..149 and 75..124, and the points one pixel beyond are
    // background.
    EXPECT_EQ(shown.pixel(50, 75), PixelOf(*picture, 0, 0));
    EXPECT_EQ(shown.pixel(149, 124), PixelOf(*picture, 99, 49));
    EXPECT_EQ(shown.pixel(49, 75), background);
    EXPECT_EQ(shown.pixel(150, 124), background);
    EXPECT_EQ(shown.pixel(50, 125), background);
}

TEST_F(Controls, ZoomScrollAndCoordinates)
{
    GQCImageStatic control;
    control.resize(120, 60);
    ASSERT_TRUE(control.SetImage(picture.get()));
    control.SetZoom(3, 2, false);
    // 100 * 3 / 2 = 150 and 50 * 3 / 2 = 75. The window shows 120 by 60 of that, so the furthest
    // scroll position is 30, 15, and the request for 100, 100 stops there.
    EXPECT_TRUE(control.ZoomedRect().Equals(R(0, 0, 150, 75)));
    EXPECT_TRUE(control.VisibleRect().Equals(R(0, 0, 120, 60)));
    control.ScrollTo(GQPoint{100, 100}, true);
    EXPECT_TRUE(control.VisibleRect().Equals(R(30, 15, 150, 75)));

    // Ceiling decides how fractions round. At 3/2, 3 zooms to 4.5, which gives 4 or 5, while 4 /
    // 1.5 = 2.67 becomes 3 in image units. Exact results such as 3 / 1.5 = 2 are the same either
    // way.
    struct {
        GQPoint p;
        bool ceiling;
        GQPoint toImage, toZoom;
    } cases[] = {
        {{3, 3}, false, {2, 2}, {4, 4}},
        {{3, 3}, true, {2, 2}, {5, 5}},
        {{4, 1}, true, {3, 1}, {6, 2}},
        {{0, 0}, true, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        GQPoint i = control.ZoomToImage(c.p, c.ceiling), z = control.ImageToZoom(c.p, c.ceiling);
        EXPECT_EQ(i.x, c.toImage.x);
        EXPECT_EQ(i.y, c.toImage.y);
        EXPECT_EQ(z.x, c.toZoom.x);
        EXPECT_EQ(z.y, c.toZoom.y);
    }
    // Zooming back keeps the centre where it can, and a fitting picture scrolls nowhere.
    control.SetZoom(1, 1, true);
    EXPECT_TRUE(control.VisibleRect().Equals(R(0, 0, 100, 50)));
    control.ScrollTo(GQPoint{-5, 10}, false);
    EXPECT_EQ(control.ScrollPosition().x, 0);
    EXPECT_EQ(control.ScrollPosition().y, 0);
}

TEST_F(Controls, AFrameDraggedWithTheMouseStopsOnTheLeftEdge)
{
    Preview preview;
    preview.resize(200, 120);
    preview.show();
    ASSERT_TRUE(preview.SetImage(picture.get()));
    preview.SetFrameRect(R(40, 40, 90, 80), true);
    QWidget* child = preview.Child();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTest::mouseMove(child, QPoint(5, 5));
    // This point lies outside the frame, which starts at 40, 40; during the drag the cursor index
    // changes to 7.
    EXPECT_EQ(preview.Child()->CursorIndex(), 0);
    QTest::mousePress(child, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(preview.begun, 1);
    QTest::mouseMove(child, QPoint(30, 52));
    EXPECT_EQ(preview.Child()->CursorIndex(), 7);
    // The frame moves by the distance from the press: 20 to the left and 2 down.
    EXPECT_TRUE(preview.FrameRect().Equals(R(20, 42, 70, 82)));
    // This would put the left edge at 20 - 28 = -8, so it stops at 0 and the width stays 50. Going
    // on to -40 changes nothing more.
    QTest::mouseMove(child, QPoint(2, 52));
    QTest::mouseMove(child, QPoint(-40, 52));
    QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(-40, 52));
    EXPECT_EQ(preview.FrameRect().left, 0);
    EXPECT_EQ(preview.FrameRect().Width(), 50);
    EXPECT_EQ(preview.FrameRect().top, 42);
    // The third move counts too, although the frame was already at the edge.
    EXPECT_EQ(preview.moved, 3);
    EXPECT_EQ(preview.ended, 1);
    // Outside the frame, nothing is dragged.
    QTest::mousePress(child, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(child, QPoint(160, 110));
    QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(160, 110));
    EXPECT_EQ(preview.begun, 1);
    EXPECT_TRUE(preview.FrameRect().Equals(R(0, 42, 50, 82)));

    QApplication::processEvents();
    const QImage shown = Render(child);
    SaveScreenshot(preview.grab().toImage(), "image-preview-frame");
    // The frame line is two pixels thick, so columns 0 and 1 are blue, as is 48 near the right
    // edge at 50. Column 20 lies inside and keeps the picture or background.
    EXPECT_EQ(shown.pixel(0, 60), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(1, 60), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(48, 60), qRgb(0, 0, 255));
    EXPECT_NE(shown.pixel(20, 60), qRgb(0, 0, 255));
}
