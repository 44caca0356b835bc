/*
 * Follows progress reports from nested operations to a recording dialog. Progress objects on the
 * same context stack up: one created while another is alive becomes the next level and fills the
 * outer one's current step. Positions are turned into units out of 10000 for the whole operation,
 * and the dialog gets them as percentages, overall and by level.
 */
#include "gqxbasicuicontext.h"
#include "gqxprogress.h"
#include "recordingprogressdialog.h"

#include <gtest/gtest.h>

using zvtest::RecordingProgressDialog;

namespace {
struct ProgressTest : ::testing::Test {
    // Declared before the context, so the recording dialog is installed by the time a context
    // exists.
    RecordingProgressDialog::Record& shown = RecordingProgressDialog::Install();
    GQXBasicUIContext context;
    ~ProgressTest() override { RecordingProgressDialog::Uninstall(); }
};
} // namespace

TEST_F(ProgressTest, SingleLevelHalfWay)
{
    GQXProgress p(&context);
    p.SetRange(0, 2);
    p.SetPos(1);
    EXPECT_EQ(shown.percents.back(), 50);
    EXPECT_EQ(shown.levelPercent[1], 50);
}

TEST_F(ProgressTest, NestedProgressFillsTheOuterStep)
{
    GQXProgress outer(&context);
    outer.SetRange(0, 4);
    outer.SetPos(1);
    {
        GQXProgress inner(&context);
        EXPECT_EQ(inner.Level(), 2);
        EXPECT_EQ(inner.ShareStart(), 2500);
        EXPECT_EQ(inner.ShareEnd(), 5000);
        inner.SetRange(0, 10);
        inner.SetPos(5);
        // The outer position 1 of 4 is 2500 units and its next step ends at 5000. Half of the
        // inner range adds half of that share: 2500 + 1250 = 3750, or 37.5 percent, shown as 38.
        EXPECT_EQ(inner.Units(), 3750);
        EXPECT_EQ(shown.percents.back(), 38);
        EXPECT_EQ(shown.levelPercent[2], 50);
        EXPECT_EQ(shown.levelPercent[1], 38);
    }
    // The inner object ending does not end the operation.
    EXPECT_FALSE(shown.destroyed);
}

TEST_F(ProgressTest, PositionsAreClampedAndStepped)
{
    GQXProgress p(&context);
    p.SetRange(10, 20);
    struct {
        int pos;
        int expected;
    } cases[] = {{5, 10}, {25, 20}, {15, 15}};
    for (auto& c : cases) {
        p.SetPos(c.pos);
        EXPECT_EQ(p.Position(), c.expected) << c.pos;
    }
    p.SetRange(0, 100);
    p.SetStepSize(2);
    p.SetPos(4);
    p.Step(3);
    // Three steps of size 2 from position 4 lead to 10.
    EXPECT_EQ(p.Position(), 10);
    p.Finish();
    EXPECT_EQ(p.Position(), 100);
    EXPECT_EQ(shown.percents.back(), 100);
}

TEST_F(ProgressTest, BusyModeOnlyTicksAndIsInherited)
{
    GQXProgress outer(&context);
    outer.SetPos(10);
    size_t reports = shown.percents.size();
    outer.SetBusy();
    EXPECT_TRUE(shown.busy);
    outer.SetPos(50);
    outer.Step(1);
    // In busy mode SetPos and Step leave the position alone; each call gives one tick and no
    // percentage.
    EXPECT_EQ(outer.Position(), 10);
    EXPECT_EQ(shown.busyTicks, 2);
    EXPECT_EQ(shown.percents.size(), reports);
    GQXProgress inner(&context);
    EXPECT_TRUE(inner.IsBusy());
    inner.SetPos(3);
    EXPECT_EQ(shown.busyTicks, 3);
}

TEST_F(ProgressTest, EmptyRangesStayWithinBounds)
{
    GQXProgress outer(&context);
    outer.SetRange(5, 5);
    // A range without length counts as finished, which also avoids dividing by zero.
    EXPECT_EQ(shown.percents.back(), 100);
    EXPECT_EQ(shown.levelPercent[1], 100);
    GQXProgress inner(&context); // share of zero width: outer is at its end
    EXPECT_EQ(inner.ShareStart(), inner.ShareEnd());
    inner.SetRange(0, 10);
    inner.SetPos(5);
    // With a share of zero width the inner level shows 100, not the 50 that 5 of 10 would give.
    EXPECT_EQ(shown.levelPercent[2], 100);
    EXPECT_LE(shown.percents.back(), 100);
}

TEST(Progress, WithoutContextOnlyTracks)
{
    GQXProgress p(nullptr);
    p.SetRange(0, 4);
    p.SetPos(1);
    p.SetText("ignored");
    // The arithmetic works without a dialog: 1 of 4 is 2500 of 10000 units.
    EXPECT_EQ(p.Units(), 2500);
    EXPECT_FALSE(p.IsCancelled());
}
