/*
 * Exercises the rotate tool: its outline of six handles and a centre, the hit test and cursors,
 * dragging, the floating preview and applying it. A drag turns the outline and its release renders
 * a preview, one undo state that a later drag renews; a click inside the outline then applies the
 * preview and drops the tool. Angles are tenths of a degree: Angle gives a direction as a value
 * falling clockwise from 0, while a clockwise turn raises AccumulatedAngle. Expected pixels come
 * from a GQXRotatedImage over a clone taken before the first turn.
 */
#include "gqxtoolrotate.h"

#include "editorviewtesting.h"
#include "gqxdisplaylistitem.h"
#include "gqxmaskselect.h"

#include "framework/app/toolcursor.h"
#include "imaging/views/gqxrotatedimage.h"
#include "platform/system/memory.h"

#include <QDir>

#include <cmath>

using namespace editortest;

namespace {

using RotateToolTest = ViewTest;

GQXToolRotate* Rotate(ViewTest& t) { return static_cast<GQXToolRotate*>(t.Select(GQXToolRotate::kCommand)); }

QPoint ClientOf(ViewTest& t, GQPoint image)
{
    GQPoint c;
    t.view->ImageToClient(image, c, false);
    return QPoint(c.x, c.y);
}

// A point about radius pixels from centre in the direction whose Angle is exactly angle.
QPoint AtAngle(QPoint centre, int angle, int radius)
{
    // The divisor is 1800 / pi, the tenths of a degree in a radian. The sign flips because Angle
    // falls clockwise while client y grows downwards: -900 gives +pi/2, straight down.
    const double a = -angle / 572.9582790879778;
    // At 40 pixels out one pixel spans about 14 tenths of a degree, so an exact hit needs a
    // search: 40 radii with 25 neighbours each. Angle yields 0 or less, as the table in its test
    // shows, so a positive angle finds no point and ends in the failure below.
    for (int r = radius; r < radius + 40; ++r)
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QPoint p(centre.x() + int(std::lround(r * std::cos(a))) + dx,
                               centre.y() + int(std::lround(r * std::sin(a))) + dy);
                if (GQXToolRotate::Angle(GQPoint{int16_t(centre.x()), int16_t(centre.y())},
                                         GQPoint{int16_t(p.x()), int16_t(p.y())}) == angle)
                    return p;
            }
    ADD_FAILURE() << "no point at " << angle;
    return centre;
}

// Drags the axis marker P4 about the centre by change tenths (zoom 1/1, no scroll).
void TurnByAxis(ViewTest& t, GQXToolRotate* tool, int change)
{
    // Both points are read anew at each call, since an earlier turn has moved the marker.
    const QPoint centre = ClientOf(t, tool->Outline()[GQXToolRotate::kCentre]);
    const QPoint marker = ClientOf(t, tool->Outline()[GQXToolRotate::kP4]);
    const int atPress = GQXToolRotate::Angle(GQPoint{int16_t(centre.x()), int16_t(centre.y())},
                                             GQPoint{int16_t(marker.x()), int16_t(marker.y())});
    // With the marker at 0 and a change of 300 the release is at -300, 30 degrees clockwise, and
    // the tool counts +300.
    t.Drag(marker, {AtAngle(centre, atPress - change, 40)});
}

// The pixels of image turned by angle, as the rotated view reads them.
std::vector<uint8_t> Turned(GQXImage* image, int16_t angle, ChannelMask channels)
{
    GQXRotatedImage rotated;
    EXPECT_EQ(rotated.Attach(image, angle), 0);
    return ReadPlanes(&rotated, channels);
}

} // namespace

TEST(GQXToolRotate, AngleIsTheDirectionClockwiseNegated)
{
    struct Case {
        int dx, dy, angle;
    } cases[] = {
        {5, 0, 0},      {0, 7, -900},   {-3, 0, -1800}, {0, -4, -2700},
        {10, 10, -450}, {-10, 10, -1350}, {-10, -10, -2250}, {10, -10, -3150},
        {100, 58, -301}, {0, 0, 0},
    };
    // (100, 58) has atan(0.58) = 30.11 degrees, so -301; a zero distance has no direction and
    // gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(GQXToolRotate::Angle(GQPoint{50, 50}, GQPoint{int16_t(50 + c.dx), int16_t(50 + c.dy)}), c.angle)
            << c.dx << "," << c.dy;
}

TEST_F(RotateToolTest, WithoutASelectionTheWholePictureIsOutlinedWithSixHandles)
{
    Show(Gradient(100, 80), 100, 80);
    GQXToolRotate* tool = Rotate(*this);
    const GQPoint* p = tool->Outline();
    // The four corners clockwise from the top left, then the points halfway from the centre to the
    // right and top edges, then the centre. The far corners lie on the exclusive edges, 100 and
    // 80.
    const GQPoint expected[] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}, {75, 40}, {50, 20}, {50, 40}};
    for (int i = 0; i < GQXToolRotate::kPointCount; ++i)
        EXPECT_TRUE(p[i].x == expected[i].x && p[i].y == expected[i].y) << i;
    struct Hit {
        QPoint at;
        GQXToolRotate::Hit hit;
        int cursor;
    } hits[] = {
        {QPoint(1, 1), GQXToolRotate::kTopLeft, GQXToolRotate::kCursorTurn},
        {QPoint(99, 2), GQXToolRotate::kTopRight, GQXToolRotate::kCursorTurn},
        {QPoint(98, 78), GQXToolRotate::kBottomRight, GQXToolRotate::kCursorTurn},
        {QPoint(2, 77), GQXToolRotate::kBottomLeft, GQXToolRotate::kCursorTurn},
        {QPoint(75, 40), GQXToolRotate::kAxis, GQXToolRotate::kCursorTurn},
        {QPoint(52, 18), GQXToolRotate::kAxis, GQXToolRotate::kCursorTurn},
        {QPoint(30, 60), GQXToolRotate::kInside, 0}, // no rotation yet: the arrow
        {QPoint(30, 0), GQXToolRotate::kOutside, 0}, // on an edge
        {QPoint(0, 40), GQXToolRotate::kOutside, 0},
    };
    // The corner probes are 1 to 3 pixels off their points, so a handle takes hits around its
    // point as well.
    for (const Hit& h : hits) {
        EXPECT_EQ(tool->HitTest(view, GQPoint{int16_t(h.at.x()), int16_t(h.at.y())}), h.hit) << h.at.x();
        Move(h.at, {}, Qt::NoButton);
        EXPECT_EQ(SetToolCursor(0), h.cursor) << h.at.x();
    }
    // A click inside before any rotation does nothing.
    Click(QPoint(30, 60));
    EXPECT_EQ(States(), 1);
    EXPECT_EQ(Tools().GetCurrentTool(), tool);
    EXPECT_FALSE(tool->HasPreview());

}

TEST_F(RotateToolTest, AFloatingSelectionIsOutlinedWhereItsItemLies)
{
    Show(Gradient(100, 80), 100, 80);
    GQXMaskSelect select;
    editortest::Points square{{10, 10}, {29, 10}, {29, 19}, {10, 19}};
    ASSERT_EQ(select.Select(doc->GetCurrentImage(), &square.list, kMergeReplace, false, 0), 0);
    ASSERT_EQ(doc->FloatSelection(true), 1);
    doc->MoveImage(doc->GetCurrentImage(), 30, 40);
    GQXToolRotate* tool = Rotate(*this);
    // The square starts at (10, 10) and is 20 by 10; moved by (30, 40) it runs from (40, 50) to
    // (60, 60).
    EXPECT_EQ(tool->Outline()[GQXToolRotate::kP0].x, 40);
    EXPECT_EQ(tool->Outline()[GQXToolRotate::kP0].y, 50);
    EXPECT_EQ(tool->Outline()[GQXToolRotate::kP2].x, 60);
    EXPECT_EQ(tool->Outline()[GQXToolRotate::kP2].y, 60);
}

TEST_F(RotateToolTest, TwoDragsLeaveOnePreviewRenderedFromTheUnrotatedPixels)
{
    Show(Gradient(100, 80), 100, 80);
    // Cloned before the tool is selected, as the unrotated pixels are still needed after the
    // document's own picture has changed.
    std::unique_ptr<GQXImage> original(doc->GetCurrentImage()->Clone());
    GQXToolRotate* tool = Rotate(*this);
    TurnByAxis(*this, tool, 300);
    EXPECT_EQ(tool->AccumulatedAngle(), 300);
    EXPECT_TRUE(tool->HasPreview());
    TurnByAxis(*this, tool, 450);
    EXPECT_EQ(tool->AccumulatedAngle(), 750);
    EXPECT_EQ(States(), 2) << "one preview state";
    ASSERT_TRUE(doc->IsFloating());
    GQXImage* floating = doc->GetCurrentImage();
    // Equality with one turn of 750 shows that the second drag did not turn the 300 preview by
    // another 450, which would resample the pixels twice.
    EXPECT_EQ(ReadPlanes(floating, ChannelsRGB), Turned(original.get(), 750, ChannelsRGB));
    EXPECT_EQ(ReadMask(floating), Turned(original.get(), 750, ChannelMaskPlane));
    EXPECT_EQ(Tools().GetCurrentTool(), tool);

    // Inside the outline (the stamp shows) a click applies it in the same state.
    Move(QPoint(50, 40), {}, Qt::NoButton);
    EXPECT_EQ(SetToolCursor(0), GQXToolRotate::kCursorStamp);
    Click(QPoint(50, 40));
    EXPECT_EQ(Tools().GetCurrentTool(), nullptr) << "the tool leaves";
    EXPECT_EQ(States(), 2);
    EXPECT_FALSE(doc->IsFloating());
    GQXRotatedImage turned;
    ASSERT_EQ(turned.Attach(original.get(), 750), 0);
    EXPECT_EQ(doc->GetBaseImage()->Width(), turned.Width()) << "the canvas takes the turned size";
    EXPECT_TRUE(doc->IsModified());
    doc->Undo();
    // States counts the redo side too: two states in the chain, none of them before the current
    // one.
    EXPECT_EQ(States(), 2);
    EXPECT_EQ(doc->CountBefore(), 0);
    EXPECT_EQ(ReadPlanes(doc->GetCurrentImage(), ChannelsRGB), ReadPlanes(original.get(), ChannelsRGB));
}

// Turns the whole picture by angle and applies it: the canvas takes the turned
// size, the turned pixels lie in it and its corners keep the background colour.
void CheckWholePictureTurn(ViewTest& t, int angle)
{
    t.Show(Gradient(40, 30), 60, 60);
    std::unique_ptr<GQXImage> original(t.doc->GetCurrentImage()->Clone());
    GQXToolRotate* tool = Rotate(t);
    TurnByAxis(t, tool, angle);
    // An ASSERT in a helper ends only the helper; the calling test goes on with its own checks.
    ASSERT_EQ(tool->AccumulatedAngle(), angle);
    t.Click(ClientOf(t, tool->Outline()[GQXToolRotate::kCentre]) - QPoint(3, 3)); // off the axis markers
    ASSERT_EQ(t.Tools().GetCurrentTool(), nullptr);
    GQXRotatedImage turned;
    ASSERT_EQ(turned.Attach(original.get(), int16_t(angle)), 0);
    GQXImage* base = t.doc->GetBaseImage();
    ASSERT_FALSE(t.doc->IsFloating());
    ASSERT_EQ(base->Width(), turned.Width());
    ASSERT_EQ(base->Height(), turned.Height());
    const std::vector<uint8_t> got = ReadPlanes(base, ChannelsRGB), want = ReadPlanes(&turned, ChannelsRGB),
                               mask = ReadPlanes(&turned, ChannelMaskPlane);
    const uint8_t* background = t.app.GetBackgroundColour();
    // Mask 255 is turned picture and 0 is bare corner. Values between belong to the partly covered
    // rim, which is skipped because neither colour need hold there exactly.
    for (std::size_t i = 0; i < mask.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            if (mask[i] == 255) {
                ASSERT_EQ(got[i * 3 + c], want[i * 3 + c]) << "pixel " << i;
            } else if (mask[i] == 0) {
                ASSERT_EQ(got[i * 3 + c], background[c]) << "corner pixel " << i;
            }
        }
    // The canvas is all picture, nothing selected, as a new picture is.
    EXPECT_EQ(ReadMask(base), std::vector<uint8_t>(mask.size(), 255));
    EXPECT_FALSE(base->IsSelectionActive());
}

TEST_F(RotateToolTest, AQuarterTurnOfTheWholePictureSwapsItsSides)
{
    CheckWholePictureTurn(*this, 900);
    EXPECT_EQ(doc->GetBaseImage()->Width(), 30);
    EXPECT_EQ(doc->GetBaseImage()->Height(), 40);
}

TEST_F(RotateToolTest, AnEighthTurnOfTheWholePictureLeavesBackgroundCorners)
{
    // At 45 degrees the turned 40 x 30 picture needs about (40 + 30) / sqrt(2) = 49.5 pixels each
    // way, which leaves a triangle of background at each corner.
    CheckWholePictureTurn(*this, 450);
    const std::vector<uint8_t> rgb = ReadPlanes(doc->GetBaseImage(), ChannelsRGB);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(rgb[std::size_t(c)], app.GetBackgroundColour()[c]) << "the top-left corner";
}

TEST_F(RotateToolTest, ARotatedSelectionStaysFloating)
{
    Show(Gradient(100, 80), 100, 80);
    GQXMaskSelect select;
    editortest::Points square{{30, 20}, {69, 20}, {69, 59}, {30, 59}};
    ASSERT_EQ(select.Select(doc->GetCurrentImage(), &square.list, kMergeReplace, false, 0), 0);
    GQXToolRotate* tool = Rotate(*this);
    TurnByAxis(*this, tool, 200);
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(Surface().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-rotate-outline.png")));
    Click(QPoint(50, 40));
    EXPECT_EQ(Tools().GetCurrentTool(), nullptr);
    ASSERT_TRUE(doc->IsFloating());
    EXPECT_TRUE(doc->GetCurrentImage()->IsSelectionActive());
    // Unlike a turn of the whole picture, this one leaves the canvas size alone.
    EXPECT_EQ(doc->GetBaseImage()->Width(), 100);
    EXPECT_EQ(States(), 2);
}

TEST_F(RotateToolTest, ADragLeavingFewerThanTwoHandlesInsideIsRefused)
{
    Show(Gradient(100, 80), 100, 80);
    GQXToolRotate* tool = Rotate(*this);
    TurnByAxis(*this, tool, 100);
    // Copied, because Outline gives a pointer to the tool's own points, which a drag may change.
    std::vector<GQPoint> accepted(tool->Outline(), tool->Outline() + GQXToolRotate::kPointCount);
    // The top-left corner turns about the bottom-right one, whose neighbours all leave the picture.
    const QPoint corner = ClientOf(*this, tool->Outline()[GQXToolRotate::kP0]);
    Press(corner);
    Move(QPoint(160, 10));
    // Compared before the release, so the refused position is shown not to have reached the
    // outline even during the drag.
    for (int i = 0; i < GQXToolRotate::kPointCount; ++i)
        EXPECT_TRUE(tool->Outline()[i].x == accepted[i].x && tool->Outline()[i].y == accepted[i].y) << i;
    Release(QPoint(160, 10));
    EXPECT_EQ(tool->AccumulatedAngle(), 100);
}

TEST_F(RotateToolTest, UndoWhileAPreviewIsShownAppliesItAndDropsTheTool)
{
    Show(Gradient(100, 80), 100, 80);
    GQXToolRotate* tool = Rotate(*this);
    TurnByAxis(*this, tool, 300);
    ASSERT_TRUE(tool->HasPreview());
    // Undo first applies the preview and then steps back over it, so the picture returns to its
    // unrotated width and the tool drops out.
    doc->Undo();
    EXPECT_EQ(Tools().GetCurrentTool(), nullptr);
    EXPECT_FALSE(tool->HasPreview());
    EXPECT_EQ(doc->CountBefore(), 0);
    EXPECT_EQ(doc->GetBaseImage()->Width(), 100) << "back before the applied rotation";
    // Its command selects it again, from the picture as it is then.
    Rotate(*this);
    // Read through the old pointer: selecting by command gives the same tool object again.
    EXPECT_EQ(tool->Outline()[GQXToolRotate::kP2].x, 100);
}

TEST_F(RotateToolTest, AFailedPreviewLeavesThePictureAsItWasWithoutAState)
{
    Show(Gradient(60, 40), 60, 40);
    doc->SetModified(false);
    const std::vector<uint8_t> before = ReadPlanes(doc->GetCurrentImage(), ChannelsRGB);
    GQXToolRotate* tool = Rotate(*this);
    for (long after = 0; after < 40; ++after) {
        const QPoint centre = ClientOf(*this, tool->Outline()[GQXToolRotate::kCentre]);
        const QPoint marker = ClientOf(*this, tool->Outline()[GQXToolRotate::kP4]);
        Press(marker);
        // The targets alternate between -200 and -400. The outline stays turned after a failed
        // round, so with one fixed target the second round would press the marker about where it
        // already is and turn next to nothing.
        Move(AtAngle(centre, -200 * int(after % 2 + 1), 20));
        // Armed after the move, because the release is what renders the preview.
        platform::FailAllocationsAfter(after);
        Release(AtAngle(centre, -200 * int(after % 2 + 1), 20));
        platform::FailAllocationsAfter(-1);
        if (tool->HasPreview())
            break; // this many allocations suffice
        EXPECT_EQ(States(), 1) << after;
        EXPECT_FALSE(doc->IsFloating()) << after;
        EXPECT_EQ(ReadPlanes(doc->GetCurrentImage(), ChannelsRGB), before) << after;
        EXPECT_FALSE(doc->IsModified()) << after;
        EXPECT_FALSE(doc->CanRedo()) << after;
        EXPECT_NE(tool->AccumulatedAngle(), 0) << "the outline stays turned " << after;
    }
    // The loop must have ended in a round with enough allocations, so the preview has to succeed
    // within 40 rounds.
    EXPECT_TRUE(tool->HasPreview());
}
