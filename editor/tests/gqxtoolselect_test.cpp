/*
 * Plays mouse gestures on a shown picture with the rectangle selection and checks the mask, the
 * floating piece and the count of undo states they leave; the ellipse outline is checked as plain
 * geometry. A gesture needs Show and then Select before it, and the results are read back through
 * doc. Mouse points are client pixels but masks and image rectangles are picture pixels, so the
 * zoom given to Show links the two. A newly shown picture counts as one state.
 */
#include "gqxtoolselectshape.h"

#include "editorviewtesting.h"
#include "gqxdisplaylistitem.h"

#include "framework/app/toolcursor.h"
#include "platform/system/memory.h"

using namespace editortest;

namespace {

using SelectToolTest = ViewTest;

// The mask of a width x height picture with the rectangle (inclusive) selected.
std::vector<uint8_t> RectangleMask(int width, int height, int l, int t, int r, int b)
{
    std::vector<uint8_t> mask(std::size_t(width) * height, 0);
    // Both ends are included: 5..15 by 4..12 marks 11 x 9 pixels. Nothing is clipped, so the
    // rectangle must lie inside the picture.
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            mask[std::size_t(y) * width + x] = 255;
    return mask;
}

std::vector<uint8_t> Rgb(GQXImage* image) { return ReadPlanes(image, ChannelsRGB); }

} // namespace

TEST_F(SelectToolTest, ADragSelectsARectangleAndAClickDeselectsEachWithOneState)
{
    Show(Gradient(40, 30), 80, 60, 2, 1);
    Select(GQXToolSelectRectangle::kCommand);
    // At 2/1 the client points halve: (10, 8) becomes (5, 4) and (30, 24) becomes (15, 12).
    Drag(QPoint(10, 8), {QPoint(20, 20), QPoint(30, 24)});
    EXPECT_EQ(States(), 2);
    EXPECT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
    EXPECT_EQ(Mask(), RectangleMask(40, 30, 5, 4, 15, 12));

    // The release point does not count: the shape is that of the last move.
    Drag(QPoint(2, 2), {QPoint(12, 12)});
    Release(QPoint(70, 50));
    EXPECT_EQ(Mask(), RectangleMask(40, 30, 1, 1, 6, 6)) << "the new selection replaces the old";
    EXPECT_EQ(States(), 3);

    // A drag of at most 2 picture pixels deselects.
    Drag(QPoint(60, 50), {QPoint(64, 54)});
    EXPECT_FALSE(doc->GetCurrentImage()->IsSelectionActive());
    EXPECT_EQ(States(), 4);
    doc->Undo();
    EXPECT_TRUE(doc->GetCurrentImage()->IsSelectionActive()) << "the selection afterwards as before";
    EXPECT_EQ(Mask(), RectangleMask(40, 30, 1, 1, 6, 6));
}

TEST_F(SelectToolTest, DraggingTheSelectionCutsAndCtrlCopies)
{
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "Ctrl" : "plain");
        Show(Gradient(40, 30), 40, 30);
        Select(GQXToolSelectRectangle::kCommand);
        Drag(QPoint(4, 4), {QPoint(9, 9)}); // (4, 4)-(9, 9)
        const int states = States();
        const Qt::KeyboardModifiers keys = copy ? Qt::ControlModifier : Qt::NoModifier;
        // SetToolCursor returns the cursor it replaces, so clearing it first makes the later call
        // report what this move set.
        SetToolCursor(0);
        Move(QPoint(6, 6), keys, Qt::NoButton);
        EXPECT_EQ(SetToolCursor(0), copy ? GQXToolSelect::kCursorHandPlus : GQXToolSelect::kCursorHand);
        // The shift is (10, 5), which takes the piece from (4, 4) to (14, 9).
        Drag(QPoint(6, 6), {QPoint(16, 11)}, keys);
        EXPECT_EQ(States(), states + 1) << "the float and the move share one state";
        ASSERT_TRUE(doc->IsFloating());
        GQRect at;
        doc->GetImageRect(at, doc->GetCurrentImage());
        EXPECT_EQ(at.left, 14);
        EXPECT_EQ(at.top, 9);
        const std::vector<uint8_t> base = Rgb(doc->GetBaseImage());
        const uint8_t* left = &base[(std::size_t(6) * 40 + 6) * 3];
        if (copy)
            EXPECT_EQ(left[0], 6) << "the pixels stay where they were";
        else
            EXPECT_EQ(left[0] + left[1] + left[2], 3 * 255) << "white left behind";
        host.reset();
    }
}

TEST_F(SelectToolTest, AFloatingPieceKeepsAnEightPixelMarginOverThePicture)
{
    Show(Gradient(40, 30), 40, 30);
    Select(GQXToolSelectRectangle::kCommand);
    Drag(QPoint(4, 4), {QPoint(9, 9)});
    // Without the margin, the shift of -206 would put the left edge at -202.
    Drag(QPoint(6, 6), {QPoint(-200, 6)});
    GQRect at;
    doc->GetImageRect(at, doc->GetCurrentImage());
    EXPECT_EQ(at.right, 8) << "8 client pixels of the piece stay over the picture";
    // The press must land on the piece, or it would begin a new selection.
    Drag(QPoint(at.left + 1, 6), {QPoint(300, 6)});
    doc->GetImageRect(at, doc->GetCurrentImage());
    EXPECT_EQ(at.left, 40 - 8);
}

TEST_F(SelectToolTest, AFailureInAGestureLeavesPictureAndChainUnchanged)
{
    // The start point picks the path: (20, 20) is outside the selection 4..9, (6, 6) inside. The
    // click travels one pixel, too little for a new selection.
    struct Gesture {
        const char* name;
        QPoint from, to;
    } gestures[] = {
        {"new selection", QPoint(20, 20), QPoint(30, 25)},
        {"click", QPoint(20, 20), QPoint(21, 21)},
        {"move", QPoint(6, 6), QPoint(16, 16)},
    };
    for (const Gesture& g : gestures)
        for (long after = 0; after < 30; ++after) {
            Show(Gradient(40, 30), 40, 30);
            Select(GQXToolSelectRectangle::kCommand);
            Drag(QPoint(4, 4), {QPoint(9, 9)});
            const std::vector<uint8_t> mask = Mask();
            const std::vector<uint8_t> pixels = Rgb(doc->GetCurrentImage());
            const int states = States();
            GQMUndoObject* oldest = doc->Oldest();
            // Allocations fail only during the gesture; -1 ends that before the checks, which
            // build vectors of their own.
            platform::FailAllocationsAfter(after);
            Drag(g.from, {g.to});
            platform::FailAllocationsAfter(-1);
            // Gone through, or the low-memory handler gave the history away: nothing to compare.
            const bool compare = States() == states && doc->Oldest() == oldest;
            if (compare) {
                EXPECT_FALSE(doc->IsFloating()) << g.name << " " << after;
                EXPECT_FALSE(doc->CanRedo()) << g.name << " " << after;
                EXPECT_EQ(Mask(), mask) << g.name << " " << after;
                EXPECT_EQ(Rgb(doc->GetCurrentImage()), pixels) << g.name << " " << after;
            }
            host.reset();
        }
}

TEST(EllipseOutline, RunsDownTheLeftEdgeAndBackUpTheRight)
{
    const std::vector<GQPoint> points = GQXToolSelectEllipse::EllipseOutline(GQRect{10, 20, 19, 29});
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.size() % 4, 0u);
    EXPECT_EQ(points.front().y, 20);
    // Point i going down pairs with point size - 1 - i coming up, in the same row and equally far
    // from its own side: x = 12 pairs with 17.
    for (std::size_t i = 0; i < points.size() / 2; ++i) {
        const GQPoint& a = points[i];
        const GQPoint& b = points[points.size() - 1 - i];
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.x - 10, 19 - b.x) << "mirrored sideways";
    }
    // A one-pixel-wide rectangle gives a short outline (the mask builder ignores it).
    EXPECT_LT(GQXToolSelectEllipse::EllipseOutline(GQRect{5, 5, 5, 30}).size(), 8u);
}
