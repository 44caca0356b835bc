/*
 * Checks two tools that act on a single click: one paints the region under the mouse black, the
 * other takes the red out of a pupil. The tests show a small drawn picture with known colours,
 * select a rectangle where they need one, select the tool, click, and read back pixels, selection
 * and undo states. A click that works adds one undo state, and a fill gives the selection back as
 * it was. A click outside the selection, or one that runs out of memory, must leave the undo chain
 * alone.
 */
#include "gqxtoolonclick.h"

#include "editorviewtesting.h"
#include "filterids.h"
#include "gqxtoolselectshape.h"
#include "itemdrawing.h"
#include "quelvartoolmanager.h"

#include "framework/app/toolcursor.h"
#include "platform/system/memory.h"

#include <QDir>

#include <cmath>

using namespace editortest;

namespace {

constexpr uint8_t kSkin[3] = {210, 160, 140};
constexpr uint8_t kPupil[3] = {190, 30, 40};

// Skin with a red pupil of radius 5 around (50, 40).
std::unique_ptr<GQXTmmImage> RedEye()
{
    return MakeImage(ModeRGB, 100, 80, [](int x, int y, uint8_t* p) {
        const uint8_t* c = std::hypot(x - 50, y - 40) <= 5 ? kPupil : kSkin;
        std::copy(c, c + 3, p);
    });
}

// A light disk of radius 12 around (20, 15) on a dark blue ground.
std::unique_ptr<GQXTmmImage> Disk()
{
    return MakeImage(ModeRGB, 40, 30, [](int x, int y, uint8_t* p) {
        const bool in = std::hypot(x - 20, y - 15) <= 12;
        p[0] = in ? 230 : 20;
        p[1] = in ? 220 : 30;
        p[2] = in ? 200 : 120;
    });
}

// Reading helpers for the picture and its selection. SelectRectangle leaves the rectangle tool
// current, so a test must select the tool under test after it.
struct ClickToolTest : ViewTest {
    std::vector<uint8_t> Rgb() { return ReadPlanes(doc->GetCurrentImage(), ChannelsRGB); }
    const uint8_t* At(const std::vector<uint8_t>& rgb, int x, int y)
    {
        // Three bytes a pixel, rows without padding: (2, 1) in a picture 40 wide starts at (40 +
        // 2) * 3 = 126. The width is that of the current picture, so rgb must come from it, and
        // the pointer is good only as long as rgb is.
        return &rgb[(std::size_t(y) * doc->GetCurrentImage()->Width() + x) * 3];
    }
    void SelectRectangle(QPoint a, QPoint b)
    {
        Select(GQXToolSelectRectangle::kCommand);
        Drag(a, {b});
    }
    struct Selection {
        std::vector<uint8_t> mask;
        bool active;
        GQRect bounds;
        bool operator==(const Selection& o) const
        {
            const GQRect& b = o.bounds;
            return mask == o.mask && active == o.active && bounds.left == b.left && bounds.top == b.top &&
                   bounds.right == b.right && bounds.bottom == b.bottom;
        }
    };
    Selection SelectionNow()
    {
        GQXImage* image = doc->GetCurrentImage();
        Selection s{Mask(), image->IsSelectionActive(), {}};
        image->GetSelectionBounds(&s.bounds);
        return s;
    }
};

using GQXToolRedEyeTest = ClickToolTest;
using GQXToolFillTest = ClickToolTest;
using GQXToolOnClickTest = ClickToolTest;

} // namespace

TEST_F(GQXToolRedEyeTest, AClickOnOrNearThePupilTakesItsRedAway)
{
    // (50, 47) is 7 from the pupil's centre, 2 beyond its radius of 5, so the tool has to find red
    // near the click and not just under it.
    for (QPoint click : {QPoint(50, 40), QPoint(50, 47)}) {
        SCOPED_TRACE(click.y() == 40 ? "on the pupil" : "on the skin 2 pixels below it");
        Show(RedEye(), 100, 80);
        Select(GQXToolRedEye::kCommand);
        const int states = States();
        Click(click);
        EXPECT_EQ(States(), states + 1);
        EXPECT_TRUE(doc->IsModified());
        const std::vector<uint8_t> rgb = Rgb();
        // These lie within 4 of the centre and began with red 190; the points of the next loop are
        // skin, at 7 or more, and must keep 210.
        for (QPoint p : {QPoint(50, 40), QPoint(47, 38), QPoint(52, 43)})
            EXPECT_LT(At(rgb, p.x(), p.y())[0], 80) << p.x() << "," << p.y();
        for (QPoint p : {QPoint(10, 10), QPoint(50, 47), QPoint(58, 40)})
            EXPECT_EQ(At(rgb, p.x(), p.y())[0], kSkin[0]) << p.x() << "," << p.y();
        EXPECT_FALSE(doc->GetCurrentImage()->IsSelectionActive());
        host.reset();
    }
}

TEST_F(GQXToolRedEyeTest, GrayPicturesAndSkinFarFromThePupilStayAsTheyWere)
{
    Show(MakeImage(ModeGray, 40, 30, [](int x, int, uint8_t* p) { *p = uint8_t(6 * x); }), 40, 30);
    Select(GQXToolRedEye::kCommand);
    const bool modified = doc->IsModified();
    Click(QPoint(20, 15));
    EXPECT_EQ(States(), 1) << "a gray picture is left alone";
    EXPECT_EQ(doc->IsModified(), modified);
    host.reset();

    Show(RedEye(), 100, 80);
    Select(GQXToolRedEye::kCommand);
    const std::vector<uint8_t> before = Rgb();
    // About 36 from the centre of the pupil. Only the pixels are compared here, not the undo
    // states.
    Click(QPoint(20, 60));
    EXPECT_EQ(Rgb(), before) << "no red pixel in reach: no pixel changes";
}

TEST_F(GQXToolFillTest, PaintsTheRegionBlackWithAFeatheredEdgeAndOnlyInsideTheSelection)
{
    Show(Disk(), 40, 30);
    Select(GQXToolFill::kCommand);
    const Selection none = SelectionNow();
    Click(QPoint(20, 15));
    EXPECT_EQ(States(), 2);
    std::vector<uint8_t> rgb = Rgb();
    // Black inside: the feathered mask is whole there.
    for (QPoint p : {QPoint(20, 15), QPoint(20, 8), QPoint(12, 15)})
        EXPECT_EQ(At(rgb, p.x(), p.y())[0] + At(rgb, p.x(), p.y())[1] + At(rgb, p.x(), p.y())[2], 0)
            << p.x() << "," << p.y();
    EXPECT_EQ(At(rgb, 2, 2)[2], 120) << "the ground untouched";
    // The 7 x 7 blur: the disk's edge blends, and the ground next to it darkens a little.
    const uint8_t* edge = At(rgb, 20, 3);
    // Row 3 is the disk's top row, 12 from its centre, so the 7 x 7 blur, which reaches 3 pixels,
    // makes the mask partial here; row 2 is ground, 13 away, and still gets a little black. The
    // points expected to be fully black are at most 8 from the centre, beyond the blur's reach
    // from the rim.
    EXPECT_GT(edge[0], 0);
    EXPECT_LT(edge[0], 230);
    EXPECT_LT(At(rgb, 20, 2)[2], 120);
    EXPECT_EQ(SelectionNow(), none) << "the selection afterwards as before";

    // With a selection the fill stays inside it, and the selection stays.
    doc->Undo();
    SelectRectangle(QPoint(5, 5), QPoint(20, 25));
    Select(GQXToolFill::kCommand);
    const Selection selected = SelectionNow();
    Click(QPoint(15, 15));
    rgb = Rgb();
    EXPECT_EQ(At(rgb, 15, 15)[0], 0);
    EXPECT_EQ(At(rgb, 24, 15)[0], 230) << "the disk outside the selection keeps its colour";
    // (21, 15) lies right beside the selection, so the feathering must not leak over its edge
    // either.
    EXPECT_EQ(At(rgb, 21, 15)[0], 230);
    EXPECT_EQ(SelectionNow(), selected);
}

TEST_F(GQXToolOnClickTest, ADoubleClickActsAsOneClick)
{
    struct Case {
        int command;
        QPoint at;
    };
    for (Case c : {Case{GQXToolFill::kCommand, QPoint(20, 15)}, Case{GQXToolRedEye::kCommand, QPoint(50, 40)}}) {
        SCOPED_TRACE(c.command);
        auto picture = [&] { return c.command == GQXToolFill::kCommand ? Disk() : RedEye(); };
        Show(picture(), 100, 80);
        Select(c.command);
        Click(c.at);
        const std::vector<uint8_t> once = Rgb();
        host.reset();

        // As Qt delivers it: the second press arrives before the double click.
        Show(picture(), 100, 80);
        Select(c.command);
        DoubleClick(c.at);
        EXPECT_EQ(States(), 2) << "one undo state";
        EXPECT_FALSE(doc->CanRedo());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(Rgb(), once);
        doc->Undo();

        // Without a second press the double click does nothing more either.
        Click(c.at);
        // Sent straight to the port, because a double-click event without a second press is
        // wanted; sendEvent delivers it before returning, so the event may live on the stack.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, c.at, Port()->mapToGlobal(c.at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Port(), &dbl);
        Release(c.at);
        EXPECT_EQ(Rgb(), once);
        // One state before the current one: the click after the undo made a state and the lone
        // double click made none.
        EXPECT_EQ(doc->CountBefore(), 1);
        host.reset();
    }
}

TEST_F(GQXToolOnClickTest, ActsOnlyOnThePictureAndInsideTheSelection)
{
    Show(Disk(), 40, 30);
    SelectRectangle(QPoint(5, 5), QPoint(20, 25));
    for (int command : {GQXToolFill::kCommand, GQXToolRedEye::kCommand}) {
        SCOPED_TRACE(command);
        Select(command);
        const int states = States();
        // Clears the cursor left by an earlier move, so the next reading comes from the Move
        // below.
        SetToolCursor(0);
        Move(QPoint(10, 10), {}, Qt::NoButton);
        EXPECT_EQ(SetToolCursor(0), GQXToolOnClick::kCursorWand);
        Move(QPoint(30, 10), {}, Qt::NoButton);
        EXPECT_EQ(SetToolCursor(0), 0) << "the arrow outside the selection";
        Click(QPoint(30, 10));
        Click(QPoint(-5, 10));
        EXPECT_EQ(States(), states) << "no click outside acts";
    }
}

TEST_F(ClickToolTest, AFailedClickLeavesPictureAndChainUnchanged)
{
    for (int command : {GQXToolFill::kCommand, GQXToolRedEye::kCommand})
        for (long after = 0; after < 60; ++after) {
            Show(command == GQXToolFill::kCommand ? Disk() : RedEye(), 100, 80);
            SelectRectangle(QPoint(2, 2), QPoint(70, 60));
            Select(command);
            const Selection selection = SelectionNow();
            const std::vector<uint8_t> pixels = Rgb();
            const int states = States();
            GQMUndoObject* oldest = doc->Oldest();
            // Armed only around the click, so the countdown counts its allocations and not those
            // of the setup or the checks.
            platform::FailAllocationsAfter(after);
            Click(command == GQXToolFill::kCommand ? QPoint(20, 15) : QPoint(50, 40));
            platform::FailAllocationsAfter(-1);
            // The same count with another oldest object would mean that one state came and another
            // went, so both are compared. Rounds in which the click succeeds are not checked
            // further.
            if (States() == states && doc->Oldest() == oldest) {
                EXPECT_FALSE(doc->CanRedo()) << command << " " << after;
                EXPECT_EQ(Rgb(), pixels) << command << " " << after;
                EXPECT_EQ(SelectionNow(), selection) << command << " " << after;
            }
            host.reset();
        }
}

TEST_F(GQXToolRedEyeTest, TheToolFilterIsRegisteredAndRunsThroughTheDocument)
{
    Show(RedEye(), 100, 80);
    const uint8_t point[4] = {50, 0, 40, 0};
    ASSERT_TRUE(doc->ApplyFilter(filterid::kToolRedEye, point, false, true));
    EXPECT_EQ(doc->LastFilterResult(), 0);
    EXPECT_EQ(States(), 2);
    EXPECT_LT(At(Rgb(), 50, 40)[0], 80);
}

TEST_F(GQXToolRedEyeTest, ScreenshotsBeforeAndAfter)
{
    Show(MakeImage(ModeRGB, 160, 120,
                   [](int x, int y, uint8_t* p) {
                       // Two eyes: a dark iris ring around a red pupil, on skin.
                       const double d = std::min(std::hypot(x - 50, y - 60), std::hypot(x - 110, y - 60));
                       const uint8_t* c = d <= 9 ? kPupil : kSkin;
                       const uint8_t iris[3] = {70, 50, 40};
                       // Up to 9 from the nearer centre is pupil, above 9 and up to 16 is iris,
                       // beyond that skin. Both arguments must pick the same array, or the copy
                       // would run from one into another.
                       std::copy(d > 9 && d <= 16 ? iris : c, (d > 9 && d <= 16 ? iris : c) + 3, p);
                   }),
         320, 240, 2, 1);
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(Compose().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-redeye-before.png")));
    Select(GQXToolRedEye::kCommand);
    Click(QPoint(100, 120));
    // Client (222, 118) at 2/1 is picture (111, 59), one pixel off the second eye's centre at
    // (110, 60).
    Click(QPoint(222, 118));
    EXPECT_EQ(States(), 3);
    EXPECT_LT(At(Rgb(), 50, 60)[0], 80);
    EXPECT_LT(At(Rgb(), 110, 60)[0], 80);
    // The view does not yet take document updates as stale parts of its window.
    view->Invalidate();
    EXPECT_TRUE(Compose().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-redeye-after.png")));
}

TEST(QuelvarToolManagerTest, RegistersTheClickToolsLast)
{
    QuelvarToolManager tools;
    ASSERT_TRUE(tools.RegisterTools());
    GQXImageTool* fill = tools.FindByCommand(GQXToolFill::kCommand);
    GQXImageTool* redEye = tools.FindByCommand(GQXToolRedEye::kCommand);
    ASSERT_TRUE(fill && redEye);
    EXPECT_EQ(fill->GetTypeWord(), 0x00080000u);
    EXPECT_EQ(fill->GetToolId(), 18);
    EXPECT_EQ(redEye->GetTypeWord(), 0x00080001u);
    // The two type words differ in their last digit only, so the lookup has to tell them apart by
    // the whole word.
    EXPECT_EQ(tools.FindByTypeWord(0x00080001), redEye);
}
