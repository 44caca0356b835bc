/*
 * Checks the two tools that work from a trail of mouse points, the lasso and the wand, and the
 * registration of the selection tools. The trail runs from press to release: the lasso closes it
 * into an outline, the wand grows a region from the colours under its points. As with the
 * rectangle, a press inside the selection drags it instead, and a finished gesture costs one undo
 * state. Results are read as a mask through MaskAt and Selected, and feedback by comparing Surface
 * images. Later gestures in a test start from the selection earlier ones left, so their order
 * matters.
 */
#include "gqxtoolselecttraced.h"

#include "editorviewtesting.h"
#include "gqxdisplaylistitem.h"
#include "gqxtoolselectpolygon.h"
#include "gqxtoolselectshape.h"
#include "itemdrawing.h"

#include <cmath>
#include "quelvartoolmanager.h"

#include "framework/app/toolcursor.h"
#include "platform/system/memory.h"

#include <QDir>

using namespace editortest;

namespace {

constexpr uint8_t kRed[3] = {200, 40, 40};
constexpr uint8_t kBlue[3] = {40, 40, 200};

// Red on the left half, blue on the right, and a red box (30..35, 10..15) in the blue.
std::unique_ptr<GQXTmmImage> TwoHalves()
{
    // The counts in the wand tests follow from this: 20 x 30 = 600 red pixels on the left, 600 -
    // 36 = 564 blue ones, and 36 in the box, which no red pixel joins to the left half.
    return MakeImage(ModeRGB, 40, 30, [](int x, int y, uint8_t* p) {
        const bool box = x >= 30 && x <= 35 && y >= 10 && y <= 15;
        const uint8_t* c = (x < 20 || box) ? kRed : kBlue;
        std::copy(c, c + 3, p);
    });
}

// The aliases below put this one fixture under three suite names. Both helpers read the mask
// afresh at each call, so they show the selection after the latest gesture.
struct TracedToolTest : ViewTest {
    uint8_t MaskAt(int x, int y)
    {
        const std::vector<uint8_t> mask = Mask();
        return mask[std::size_t(y) * doc->GetCurrentImage()->Width() + x];
    }
    int Selected()
    {
        int n = 0;
        for (uint8_t m : Mask())
            n += m == 255;
        return n;
    }
};

using GQXToolSelectLassoTest = TracedToolTest;
using GQXToolSelectWandTest = TracedToolTest;
using GQXToolSelectTracedTest = TracedToolTest;

} // namespace

TEST_F(GQXToolSelectLassoTest, ADragSelectsTheClosedTrailAndAClickDeselects)
{
    Show(Gradient(40, 30), 40, 30);
    GQXImageTool* lasso = Select(GQXToolSelectLasso::kCommand);
    ASSERT_NE(lasso, nullptr);
    EXPECT_EQ(lasso->GetTypeWord(), GQXToolSelectLasso::kTypeWord);
    SetToolCursor(0);
    Move(QPoint(20, 20), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolSelectLasso::kCursorLasso);

    // Closed by the builder from the last point back to the first.
    Drag(QPoint(5, 5), {QPoint(30, 5), QPoint(30, 25), QPoint(5, 25)});
    EXPECT_EQ(States(), 2);
    EXPECT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
    EXPECT_EQ(MaskAt(15, 15), 255);
    EXPECT_EQ(MaskAt(2, 15), 0);
    EXPECT_EQ(MaskAt(35, 15), 0);
    EXPECT_TRUE(static_cast<GQXToolSelectTraced*>(lasso)->Trail().empty()) << "the trail is dropped after each gesture";

    // The click lies outside the selected loop; a press inside would take hold of the selection
    // instead.
    Click(QPoint(36, 2));
    EXPECT_EQ(States(), 3) << "a click leaves one state";
    EXPECT_FALSE(doc->GetCurrentImage()->IsSelectionActive());
    doc->Undo();
    EXPECT_EQ(MaskAt(15, 15), 255) << "the selection afterwards as before";
}

TEST_F(GQXToolSelectLassoTest, DraggingInsideMovesTheSelectionAndTheFeedbackComesOffCleanly)
{
    Show(Gradient(40, 30), 40, 30);
    Select(GQXToolSelectLasso::kCommand);
    Drag(QPoint(4, 4), {QPoint(12, 4), QPoint(12, 12), QPoint(4, 12)});
    // Taken with the selection already made, so the comparisons below concern just the trail and
    // the moved outline.
    const QImage before = Compose();

    // A trail and a moved outline, each drawn and taken off by exclusive-or pairs.
    Press(QPoint(20, 20));
    Move(QPoint(25, 22));
    Move(QPoint(30, 28));
    EXPECT_NE(Surface(), before) << "the trail shows while dragging";
    doc->CancelToolOnView();
    EXPECT_EQ(Surface(), before);
    Press(QPoint(8, 8));
    Move(QPoint(10, 9));
    Move(QPoint(14, 12));
    EXPECT_NE(Surface(), before);
    doc->CancelToolOnView();
    EXPECT_EQ(Surface(), before);
    Release(QPoint(14, 12));
    EXPECT_FALSE(doc->IsFloating()) << "a cancelled gesture changes nothing";

    const int states = States();
    // Just the distance from the press to the last move counts, here (10, 6): the loop's corner
    // goes from (4, 4) to (14, 10), whatever lies between.
    Drag(QPoint(8, 8), {QPoint(10, 9), QPoint(18, 14)});
    EXPECT_EQ(States(), states + 1);
    ASSERT_TRUE(doc->IsFloating());
    GQRect at;
    doc->GetImageRect(at, doc->GetCurrentImage());
    EXPECT_EQ(at.left, 14);
    EXPECT_EQ(at.top, 10);
}

TEST_F(GQXToolSelectWandTest, AClickSeedsFromOnePointAndADragFromEveryPoint)
{
    Show(TwoHalves(), 40, 30);
    GQXImageTool* wand = Select(GQXToolSelectWand::kCommand);
    ASSERT_NE(wand, nullptr);
    EXPECT_EQ(wand->GetToolId(), 18);

    Click(QPoint(5, 5));
    EXPECT_EQ(States(), 2);
    EXPECT_EQ(Selected(), 20 * 30) << "the left half only: the red box is not connected";
    EXPECT_EQ(MaskAt(32, 12), 0);

    // Blue and red both seed (a press outside the selection); the region grows from the last point through both.
    Drag(QPoint(25, 5), {QPoint(15, 5), QPoint(5, 5)});
    EXPECT_EQ(States(), 3);
    // Red is a seed colour now, so the box that the click could not reach is taken too, through
    // the blue around it.
    EXPECT_EQ(Selected(), 40 * 30);

    // Points off the picture are ignored; a trail wholly off it removes the selection.
    Drag(QPoint(-10, 5), {QPoint(-5, 5), QPoint(25, 5), QPoint(60, 5)});
    // The whole picture was selected before, so a press on it would have dragged the selection;
    // this one starts off the picture and begins a trail.
    EXPECT_EQ(Selected(), 20 * 30 - 36) << "blue only: seeded at (25, 5)";
    EXPECT_EQ(MaskAt(32, 12), 0);
    Drag(QPoint(-10, 5), {QPoint(-5, -5), QPoint(-20, 40)});
    EXPECT_EQ(States(), 5);
    // None of the three points is on the picture, so there is no seed; the removal is still a
    // state, the fifth.
    EXPECT_FALSE(doc->GetCurrentImage()->IsSelectionActive());
}

TEST_F(GQXToolSelectTracedTest, ADoubleClickIsOneClick)
{
    for (int command : {GQXToolSelectWand::kCommand, GQXToolSelectLasso::kCommand, GQXToolSelectRectangle::kCommand}) {
        SCOPED_TRACE(command);
        Show(TwoHalves(), 40, 30);
        Select(command);
        const int states = States();
        DoubleClick(QPoint(5, 5));
        // A second press handled as a click of its own would make this states + 2.
        EXPECT_EQ(States(), states + 1);
        host.reset();
    }
    Show(TwoHalves(), 40, 30);
    Select(GQXToolSelectWand::kCommand);
    DoubleClick(QPoint(5, 5));
    EXPECT_FALSE(doc->IsFloating()) << "the second press, inside the new selection, drags nothing";
    EXPECT_EQ(Selected(), 20 * 30);
}

TEST_F(GQXToolSelectWandTest, ScreenshotsOfALassoAndAWandOutline)
{
    // QImage::save does not create directories, so the folder is made first. ZV_SCREENSHOT_DIR
    // must be a string literal, as the file names are joined to it at compile time.
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    struct Shot {
        int command;
        const char* file;
    } shots[] = {{GQXToolSelectLasso::kCommand, ZV_SCREENSHOT_DIR "/editor-lasso.png"},
                 {GQXToolSelectWand::kCommand, ZV_SCREENSHOT_DIR "/editor-wand.png"}};
    for (const Shot& shot : shots) {
        // Rings of colour: the wand takes one ring, the lasso a loop across them.
        Show(MakeImage(ModeRGB, 160, 120,
                       [](int x, int y, uint8_t* p) {
                           // Rings are 15 pixels wide around (80, 60). The wand's client point
                           // (200, 120) is picture pixel (100, 60), 20 from the centre: 20 / 15
                           // gives ring 1, coloured (230, 130, 60).
                           const int r = int(std::hypot(x - 80, y - 60)) / 15;
                           p[0] = uint8_t(r % 2 ? 230 : 60);
                           p[1] = uint8_t(120 + 10 * (r % 3));
                           p[2] = uint8_t(r % 2 ? 60 : 220);
                       }),
             320, 240, 2, 1);
        Select(shot.command);
        if (shot.command == GQXToolSelectWand::kCommand)
            Click(QPoint(160 + 2 * 20, 120));
        else
            Drag(QPoint(40, 40), {QPoint(200, 30), QPoint(280, 120), QPoint(220, 200), QPoint(120, 150),
                                  QPoint(60, 210), QPoint(30, 120)});
        ASSERT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
        Compose();
        ASSERT_EQ(DrawImageItemFeedback(*view, *doc->GetTopImageItem(), 0, 0, false), 0);
        EXPECT_TRUE(Surface().save(QString::fromUtf8(shot.file)));
        host.reset();
    }
}

TEST_F(GQXToolSelectTracedTest, AFailedGestureLeavesPictureAndChainUnchanged)
{
    // With the rectangle 4..9 selected, (6, 6) starts a move while the other start points begin a
    // new trail.
    struct Gesture {
        const char* name;
        int command;
        QPoint from;
        std::vector<QPoint> through;
    } gestures[] = {
        {"lasso", GQXToolSelectLasso::kCommand, QPoint(20, 20), {QPoint(35, 20), QPoint(30, 28)}},
        {"lasso click", GQXToolSelectLasso::kCommand, QPoint(20, 20), {}},
        {"lasso move", GQXToolSelectLasso::kCommand, QPoint(6, 6), {QPoint(16, 16)}},
        {"wand", GQXToolSelectWand::kCommand, QPoint(25, 20), {QPoint(5, 20)}},
        {"wand off the picture", GQXToolSelectWand::kCommand, QPoint(-5, 5), {QPoint(-8, 9)}},
    };
    for (const Gesture& g : gestures)
        for (long after = 0; after < 40; ++after) {
            Show(TwoHalves(), 40, 30);
            Select(GQXToolSelectRectangle::kCommand);
            Drag(QPoint(4, 4), {QPoint(9, 9)});
            Select(g.command);
            const std::vector<uint8_t> mask = Mask();
            const std::vector<uint8_t> pixels = ReadPlanes(doc->GetCurrentImage(), ChannelsRGB);
            const int states = States();
            GQMUndoObject* oldest = doc->Oldest();
            platform::FailAllocationsAfter(after);
            Press(g.from);
            QPoint last = g.from;
            // last follows the moves so that the release comes at the final point, or at the press
            // when there are none.
            for (QPoint p : g.through)
                Move(last = p);
            Release(last);
            platform::FailAllocationsAfter(-1);
            // Gone through, or the low-memory handler gave the history away: nothing to compare.
            if (States() == states && doc->Oldest() == oldest) {
                EXPECT_FALSE(doc->IsFloating()) << g.name << " " << after;
                EXPECT_FALSE(doc->CanRedo()) << g.name << " " << after;
                EXPECT_EQ(Mask(), mask) << g.name << " " << after;
                EXPECT_EQ(ReadPlanes(doc->GetCurrentImage(), ChannelsRGB), pixels) << g.name << " " << after;
            }
            host.reset();
        }
}

TEST(QuelvarToolManagerTest, RegistersTheSelectionToolsInOrder)
{
    QuelvarToolManager tools;
    ASSERT_TRUE(tools.RegisterTools());
    // Written as plain numbers, not the classes' constants, so a changed constant is noticed here.
    // The type words do not follow the command order: that of 33423 ends in 3 and that of 33424 in
    // 2.
    const struct {
        int command;
        uint32_t typeWord;
        uint16_t id;
    } rows[] = {
        {33421, 0x00020000, 20}, {33422, 0x00020001, 16}, {33423, 0x00020003, 8},
        {33424, 0x00020002, 4},  {33425, 0x00020004, 18},
    };
    for (const auto& row : rows) {
        GQXImageTool* tool = tools.FindByCommand(row.command);
        ASSERT_NE(tool, nullptr) << row.command;
        EXPECT_EQ(tool->GetTypeWord(), row.typeWord) << row.command;
        EXPECT_EQ(tool->GetToolId(), row.id) << row.command;
        // Both lookups must lead to the same object, not to two tools with equal numbers.
        EXPECT_EQ(tools.FindByTypeWord(row.typeWord), tool) << row.command;
    }
}
