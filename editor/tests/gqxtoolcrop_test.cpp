/*
 * Drives the crop, pan and zoom tools with mouse events on a shown picture and checks the
 * rectangle, cursor, scroll position, zoom and undo states they leave. Each test calls Show first,
 * then selects its tool by command, then works in client coordinates. Cropping takes two gestures:
 * a drag sets the rectangle and a click inside it cuts the picture. Gradient stores the column in
 * red and the row in green, so a pixel's values tell where it came from.
 */
#include "gqxtoolcrop.h"

#include "editorviewtesting.h"
#include "gqxmaskselect.h"
#include "gqxtoolpanzoom.h"

#include "framework/app/toolcursor.h"
#include "platform/system/memory.h"

#include <QDir>

using namespace editortest;

namespace {

using CropToolTest = ViewTest;
using PanZoomToolTest = ViewTest;

GQXToolCrop* Crop(ViewTest& t) { return static_cast<GQXToolCrop*>(t.Select(GQXToolCrop::kCommand)); }

} // namespace

TEST_F(CropToolTest, ADragThenAClickInsideCropsAsOneState)
{
    Show(Gradient(40, 30), 80, 60, 2, 1);
    GQXToolCrop* crop = Crop(*this);
    Drag(QPoint(10, 8), {QPoint(30, 20), QPoint(40, 30)});
    // Client (10, 8) to (40, 30) at zoom 2/1 is picture 5..20 by 4..15; right and bottom are
    // exclusive, so the crop below is 15 by 11.
    EXPECT_TRUE(crop->CropRect().Equals(GQRect{5, 4, 20, 15}));
    EXPECT_TRUE(crop->HandlesShown());
    struct Hit {
        QPoint at;
        GQXToolCrop::Hit hit;
        int cursor;
    } hits[] = {
        {QPoint(10, 8), GQXToolCrop::kTopLeft, GQXToolCrop::kCursorNorthWest},
        {QPoint(40, 8), GQXToolCrop::kTopRight, GQXToolCrop::kCursorNorthEast},
        {QPoint(10, 30), GQXToolCrop::kBottomLeft, GQXToolCrop::kCursorNorthEast},
        {QPoint(43, 33), GQXToolCrop::kBottomRight, GQXToolCrop::kCursorNorthWest},
        {QPoint(25, 20), GQXToolCrop::kInside, GQXToolCrop::kCursorScissors},
        {QPoint(70, 50), GQXToolCrop::kOutside, GQXToolCrop::kCursorFrame},
    };
    for (const Hit& h : hits) {
        // The bottom-right probe at (43, 33) lies 3 pixels beyond the corner at (40, 30) and still
        // counts as the handle.
        EXPECT_EQ(crop->HitTest(view, GQPoint{int16_t(h.at.x()), int16_t(h.at.y())}), h.hit) << h.at.x();
        Move(h.at, {}, Qt::NoButton);
        // Moving without a button sets the cursor; SetToolCursor(0) returns it and clears it for
        // the next probe.
        EXPECT_EQ(SetToolCursor(0), h.cursor) << h.at.x();
    }
    Click(QPoint(25, 20));
    EXPECT_EQ(States(), 2);
    GQXImage* image = doc->GetCurrentImage();
    ASSERT_EQ(image->Width(), 15);
    ASSERT_EQ(image->Height(), 11);
    const std::vector<uint8_t> rgb = ReadPlanes(image, ChannelsRGB);
    EXPECT_EQ(rgb[0], 5);
    EXPECT_EQ(rgb[1], 4);
    EXPECT_TRUE(crop->CropRect().IsEmpty());
    EXPECT_EQ(Tools().GetCurrentTool(), crop) << "the tool stays current";
    doc->Undo();
    EXPECT_EQ(doc->GetCurrentImage()->Width(), 40);
}

TEST_F(CropToolTest, ADragToTheEdgeKeepsTheLastColumnAndRow)
{
    Show(Gradient(40, 30), 60, 50);
    GQXToolCrop* crop = Crop(*this);
    Drag(QPoint(30, 20), {QPoint(59, 49)});
    // The release at (59, 49) lies off the 40 by 30 picture, so the rectangle is cut to 40 and 30,
    // one past the last column and row.
    EXPECT_TRUE(crop->CropRect().Equals(GQRect{30, 20, 40, 30}));
    Click(QPoint(35, 25));
    GQXImage* image = doc->GetCurrentImage();
    ASSERT_EQ(image->Width(), 10);
    ASSERT_EQ(image->Height(), 10);
    const std::vector<uint8_t> rgb = ReadPlanes(image, ChannelsRGB);
    EXPECT_EQ(rgb[rgb.size() - 3], 39) << "the picture's last column";
    EXPECT_EQ(rgb[rgb.size() - 2], 29) << "and its last row";
}

TEST_F(CropToolTest, ASelectionBecomesTheCropRectangleAndAZeroRectangleStartsAnew)
{
    Show(Gradient(40, 30), 40, 30);
    GQXMaskSelect select;
    editortest::Points square{{10, 10}, {19, 10}, {19, 19}, {10, 19}};
    ASSERT_EQ(select.Select(doc->GetCurrentImage(), &square.list, kMergeReplace, false, 0), 0);
    GQXToolCrop* crop = Crop(*this);
    // The mask's last column and row, 19, become the exclusive edge 20.
    EXPECT_TRUE(crop->CropRect().Equals(GQRect{10, 10, 20, 20}));
    EXPECT_TRUE(crop->HandlesShown());
    Tools().DeselectTool();

    // A press and release without movement: an empty rectangle, and a later click starts anew.
    crop = Crop(*this);
    // (5, 5) lies outside the selection's 10..20 square, so the press starts a new rectangle
    // instead of cropping.
    Click(QPoint(5, 5));
    EXPECT_TRUE(crop->CropRect().IsEmpty());
    Press(QPoint(5, 5));
    EXPECT_TRUE(crop->IsTracking());
    Release(QPoint(5, 5));
    EXPECT_EQ(States(), 1) << "nothing cropped";
}

TEST_F(CropToolTest, AFailedCropLeavesPictureChainAndFlagAsTheyWere)
{
    Show(Gradient(40, 30), 40, 30);
    GQXToolCrop* crop = Crop(*this);
    doc->SetModified(false);
    const std::vector<uint8_t> before = ReadPlanes(doc->GetCurrentImage(), ChannelsRGB);
    for (long after = 0; after < 12; ++after) {
        Drag(QPoint(5, 5), {QPoint(20, 20)});
        // Armed after the drag, so the countdown covers the click that crops; -1 switches it off
        // before the checks read the picture. A round with too few allocations must leave the one
        // state, the pixels, the flag and the redo side as they were.
        platform::FailAllocationsAfter(after);
        Click(QPoint(10, 10));
        platform::FailAllocationsAfter(-1);
        if (States() != 1)
            break; // this many allocations suffice
        EXPECT_EQ(doc->GetCurrentImage()->Width(), 40) << after;
        EXPECT_EQ(ReadPlanes(doc->GetCurrentImage(), ChannelsRGB), before) << after;
        EXPECT_FALSE(doc->IsModified()) << after;
        EXPECT_FALSE(doc->CanRedo()) << after;
    }
    (void)crop;
}

TEST_F(PanZoomToolTest, PanFollowsTheMouseAndStopsAtTheEdges)
{
    Show(Gradient(40, 30), 40, 30);
    Select(GQXToolPan::kCommand);
    Move(QPoint(10, 10), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), 0) << "the whole picture shows: the arrow";
    Press(QPoint(10, 10));
    Move(QPoint(5, 5));
    Release(QPoint(5, 5));
    EXPECT_EQ(view->VisibleRect().left, 0);

    view->OnZoomLevel(6); // 2/1: 80 x 60 in a smaller window
    const GQRect start = view->VisibleRect();
    Move(QPoint(20, 20), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolPan::kCursorHand);
    Press(QPoint(20, 20));
    Move(QPoint(15, 17));
    // The mouse went 5 left and 3 up, so the visible part moves 5 right and 3 down over the zoomed
    // picture.
    EXPECT_EQ(view->VisibleRect().left, start.left + 5) << "the picture follows the mouse";
    EXPECT_EQ(view->VisibleRect().top, start.top + 3);
    // Far beyond the window, so the scroll must be limited by the extent of the picture and not by
    // the mouse.
    Move(QPoint(-500, -500));
    Release(QPoint(-500, -500));
    EXPECT_EQ(view->VisibleRect().right, view->ExtentRect().right) << "stopped at the edge";
    EXPECT_EQ(view->VisibleRect().bottom, view->ExtentRect().bottom);
    EXPECT_EQ(States(), 1);
}

TEST_F(PanZoomToolTest, ZoomClicksStepByDoublingAndHalving)
{
    Show(Gradient(100, 80), 100, 80);
    Select(GQXToolZoom::kCommand);
    // Doubling 5/1 would pass the largest zoom, so that step ends at 8/1; from 1/5 the expected
    // step is 1/6, not the exact half, 1/10. At either end the cursor changes and the click leaves
    // the zoom alone.
    struct Step {
        int level; // the zoom before, as a table index
        Qt::KeyboardModifiers keys;
        int16_t num, den;
        int cursor;
    } steps[] = {
        {5, {}, 6, 1, GQXToolZoom::kCursorZoomIn},                  // 3/1 -> 6/1
        {3, {}, 8, 1, GQXToolZoom::kCursorZoomIn},                  // 5/1 -> 8/1
        {11, Qt::ControlModifier, 1, 6, GQXToolZoom::kCursorZoomOut}, // 1/5 -> 1/6
        {0, {}, 8, 1, GQXToolZoom::kCursorNoZoom},                  // the largest: nothing
        {14, Qt::ControlModifier, 1, 8, GQXToolZoom::kCursorNoZoom},  // the smallest: nothing
    };
    for (const Step& s : steps) {
        view->OnZoomLevel(s.level);
        Move(QPoint(5, 5), s.keys, Qt::NoButton);
        EXPECT_EQ(SetToolCursor(0), s.cursor) << s.level;
        Click(QPoint(5, 5), s.keys);
        int16_t num, den;
        view->GetZoom(num, den);
        EXPECT_EQ(num, s.num) << s.level;
        EXPECT_EQ(den, s.den) << s.level;
    }
    EXPECT_EQ(States(), 1) << "zooming leaves no undo state";
}

TEST_F(CropToolTest, ScreenshotOfCropHandlesOverAPicture)
{
    Show(Gradient(120, 90), 240, 180, 2, 1);
    Crop(*this);
    // Taken before the drag, so that a pixel 2 up and left of the corner at (30, 20) can be seen
    // to change when the handle is drawn.
    const QImage plain = Surface();
    Drag(QPoint(30, 20), {QPoint(150, 120)});
    const QImage shot = Surface();
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-crop-handles.png")));
    // The handle at the top-left corner is a filled square.
    EXPECT_NE(shot.pixel(28, 18), plain.pixel(28, 18)) << "drawn at once";
}
