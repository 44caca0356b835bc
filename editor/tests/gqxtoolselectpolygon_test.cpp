/*
 * Builds polygons with drags and double clicks and checks which points become vertices, when the
 * polygon closes or is cancelled, and what is left on screen and in the undo chain. Unlike a
 * rectangle made in one drag, the polygon lives across several gestures: the tool holds the
 * vertices between them and makes one selection when a double click closes it. While a polygon is
 * being built, a press inside an existing selection adds to it; otherwise such a press drags the
 * selection. Feedback is checked by comparing Surface with an image composed before the gesture.
 */
#include "gqxtoolselectpolygon.h"

#include "editorviewtesting.h"
#include "gqxtoolselectshape.h"

#include "framework/app/toolcursor.h"
#include "platform/system/memory.h"

using namespace editortest;

namespace {

struct GQXToolSelectPolygonTest : ViewTest {
    // The cast relies on the command belonging to this tool. A second call while a polygon is
    // being built keeps its vertices.
    GQXToolSelectPolygon* Polygon() { return static_cast<GQXToolSelectPolygon*>(Select(GQXToolSelectPolygon::kCommand)); }
    uint8_t MaskAt(int x, int y) { return Mask()[std::size_t(y) * doc->GetCurrentImage()->Width() + x]; }
};

} // namespace

TEST_F(GQXToolSelectPolygonTest, DragsMakeTheEdgesAndADoubleClickClosesThePolygon)
{
    Show(Gradient(40, 30), 40, 30);
    GQXToolSelectPolygon* polygon = Polygon();
    const QImage before = Compose();
    const int states = States();
    Drag(QPoint(5, 5), {QPoint(20, 5), QPoint(34, 5)}); // first edge: (5, 5) to (34, 5)
    EXPECT_TRUE(polygon->InProgress());
    EXPECT_NE(Surface(), before) << "the edge shows";
    Drag(QPoint(30, 8), {QPoint(34, 25)}); // a later press is no vertex: (34, 5) to (34, 25)
    DoubleClick(QPoint(5, 25));            // its first click lists (5, 25)
    EXPECT_FALSE(polygon->InProgress());
    EXPECT_TRUE(polygon->Vertices().empty());
    EXPECT_EQ(States(), states + 1) << "one state for the whole polygon";
    EXPECT_EQ(MaskAt(20, 15), 255);
    EXPECT_EQ(MaskAt(20, 2), 0);
    EXPECT_EQ(MaskAt(20, 28), 0);
    EXPECT_EQ(MaskAt(37, 15), 0);
    // With (30, 8) as a vertex the right border would bend in to x = 30 at that row and leave (33,
    // 8) outside.
    EXPECT_EQ(MaskAt(33, 8), 255) << "the press at (30, 8) added no vertex";
}

TEST_F(GQXToolSelectPolygonTest, AClickAtTheStartCancelsAndRemovesTheSelection)
{
    Show(Gradient(40, 30), 40, 30);
    Select(GQXToolSelectRectangle::kCommand);
    Drag(QPoint(4, 4), {QPoint(20, 20)});
    GQXToolSelectPolygon* polygon = Polygon();
    const int states = States();

    // Inside the selection with no polygon begun: the hand, and a press drags the selection.
    SetToolCursor(0);
    Move(QPoint(10, 10), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolSelect::kCursorHand);

    Click(QPoint(30, 25));
    EXPECT_EQ(States(), states + 1);
    EXPECT_FALSE(doc->GetCurrentImage()->IsSelectionActive());
    EXPECT_TRUE(polygon->Vertices().empty());

    // A double click whose first click is such a click: two states, each removing the selection.
    DoubleClick(QPoint(30, 25));
    // Two more states, though the single click has already left no selection: the count rises with
    // the clicks, not with changes in the mask.
    EXPECT_EQ(States(), states + 3);
}

TEST_F(GQXToolSelectPolygonTest, APressInsideTheSelectionAddsAVertexWhileAPolygonIsBuilt)
{
    Show(Gradient(40, 30), 40, 30);
    Select(GQXToolSelectRectangle::kCommand);
    Drag(QPoint(2, 2), {QPoint(12, 12)});
    Polygon();
    Drag(QPoint(20, 20), {QPoint(35, 20)});
    SetToolCursor(0);
    Move(QPoint(6, 6), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolSelect::kCursorLargeCross) << "no hand while a polygon is built";
    Drag(QPoint(6, 6), {QPoint(6, 8)});
    EXPECT_FALSE(doc->IsFloating());
    DoubleClick(QPoint(6, 8)); // the same vertex again is listed once
    // The triangle is (20, 20), (35, 20), (6, 8). In row 15 it spans about x = 14 to 23, so 10 is
    // outside; in row 19 about 19 to 33, so 25 is inside.
    EXPECT_EQ(MaskAt(10, 15), 0);
    EXPECT_EQ(MaskAt(25, 19), 255);
    EXPECT_EQ(MaskAt(3, 3), 0) << "the new polygon replaced the rectangle";
}

TEST_F(GQXToolSelectPolygonTest, APressInsideTheSelectionDragsItWhenNoPolygonIsBuilt)
{
    Show(Gradient(40, 30), 40, 30);
    Select(GQXToolSelectRectangle::kCommand);
    Drag(QPoint(4, 4), {QPoint(9, 9)});
    Polygon();
    const QImage before = Compose();
    const int states = States();
    Press(QPoint(6, 6));
    Move(QPoint(12, 8));
    Move(QPoint(16, 11));
    EXPECT_NE(Surface(), before) << "the moved outline shows";
    Release(QPoint(16, 11));
    EXPECT_EQ(States(), states + 1);
    ASSERT_TRUE(doc->IsFloating());
    GQRect at;
    doc->GetImageRect(at, doc->GetCurrentImage());
    EXPECT_EQ(at.left, 14);
    EXPECT_EQ(at.top, 9);
}

TEST_F(GQXToolSelectPolygonTest, CancellingDropsThePolygonAndItsFeedback)
{
    Show(Gradient(40, 30), 40, 30);
    GQXToolSelectPolygon* polygon = Polygon();
    const QImage before = Compose();
    Drag(QPoint(5, 5), {QPoint(30, 5)});
    Drag(QPoint(30, 5), {QPoint(30, 25)});
    Press(QPoint(30, 25));
    Move(QPoint(10, 20));
    // The corners are (5, 5), (30, 5) and (30, 25); the end now being dragged to (10, 20) is not
    // listed.
    EXPECT_EQ(polygon->Vertices().size(), 3u);
    // A repaint keeps the feedback: taken off before, put back after.
    polygon->ToggleFeedback();
    EXPECT_EQ(Surface(), before);
    polygon->ToggleFeedback();
    doc->CancelToolOnView();
    EXPECT_EQ(Surface(), before);
    EXPECT_TRUE(polygon->Vertices().empty());
    EXPECT_FALSE(polygon->InProgress());
    // The button comes up after the cancel, and that late release must not begin or finish
    // anything.
    Release(QPoint(10, 20));
    EXPECT_FALSE(doc->GetCurrentImage()->IsSelectionActive());

    // Selecting the tool again keeps a polygon in progress.
    Drag(QPoint(5, 5), {QPoint(30, 5)});
    Polygon();
    // A finished drag has two ends but counts one vertex at this point.
    EXPECT_EQ(polygon->Vertices().size(), 1u);
    EXPECT_TRUE(polygon->InProgress());
}

TEST_F(GQXToolSelectPolygonTest, AFailedCloseLeavesPictureAndChainUnchanged)
{
    for (long after = 0; after < 40; ++after) {
        Show(Gradient(40, 30), 40, 30);
        Select(GQXToolSelectRectangle::kCommand);
        Drag(QPoint(4, 4), {QPoint(9, 9)});
        Polygon();
        Drag(QPoint(15, 5), {QPoint(35, 5)});
        Drag(QPoint(35, 5), {QPoint(35, 25)});
        const std::vector<uint8_t> mask = Mask();
        const int states = States();
        GQMUndoObject* oldest = doc->Oldest();
        // Armed just for the double click, so the edges drawn before it are complete and the close
        // is what fails.
        platform::FailAllocationsAfter(after);
        DoubleClick(QPoint(15, 25));
        platform::FailAllocationsAfter(-1);
        if (States() == states && doc->Oldest() == oldest) {
            // A redo entry would betray a half-made state left behind in the chain.
            EXPECT_FALSE(doc->CanRedo()) << after;
            EXPECT_EQ(Mask(), mask) << after;
        }
        host.reset();
    }
}
