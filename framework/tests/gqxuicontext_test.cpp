/*
 * Drives GQXProgress objects through a UI context and reads the outcome from a recording dialog,
 * with a fake clock in place of real waiting. Opening a progress creates the dialog at once, but
 * it stays hidden until a report arrives after the delay, unless the delay is switched off. Nested
 * progresses share the outermost one's dialog texts and its cancel state. The last tests cover a
 * dialog that cannot be created, which context is current, and the print abort callback.
 */
#include "gqxapplicationuicontext.h"
#include "gqxprogress.h"
#include "recordingprogressdialog.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/fakeclock.h"

#include <gtest/gtest.h>

using zvtest::RecordingProgressDialog;

namespace {
struct UIContextTest : ::testing::Test {
    zvtest::FakeClock clock;
    // Install hands out the record by reference, so a test sees later changes in it without asking
    // again. The destructor uninstalls it, which keeps one test's dialog out of the next.
    RecordingProgressDialog::Record& shown = RecordingProgressDialog::Install();
    ~UIContextTest() override { RecordingProgressDialog::Uninstall(); }
};
} // namespace

TEST_F(UIContextTest, QuickOperationNeverShowsTheDialog)
{
    GQXBasicUIContext context;
    {
        GQXProgress p(&context);
        EXPECT_TRUE(shown.created);
        // 1999 is one tick short of the delay: BusyTickAlsoShowsAfterTheDelay advances by 2000 and
        // does get the dialog.
        clock.Advance(1999);
        p.SetPos(50);
        EXPECT_FALSE(shown.visible);
    }
    // The closing brace has just destroyed the progress, and that alone must remove the dialog
    // from the context.
    EXPECT_TRUE(shown.destroyed);
    EXPECT_EQ(context.Dialog(), nullptr);
}

TEST_F(UIContextTest, LongOperationShowsAtTheFirstReportAfterTheDelay)
{
    GQXBasicUIContext context;
    GQXProgress p(&context);
    clock.Advance(2500);
    EXPECT_FALSE(shown.visible); // nothing reported yet
    p.SetPos(10);
    EXPECT_TRUE(shown.visible);
}

TEST_F(UIContextTest, BusyTickAlsoShowsAfterTheDelay)
{
    GQXBasicUIContext context;
    GQXProgress p(&context);
    p.SetBusy();
    clock.Advance(2000);
    p.Step();
    EXPECT_TRUE(shown.visible);
}

TEST_F(UIContextTest, ShownAtOnceWithoutDelayedShow)
{
    GQXBasicUIContext context;
    context.SetDelayedShow(false);
    GQXProgress p(&context);
    EXPECT_TRUE(shown.visible);
}

TEST_F(UIContextTest, OnlyOutermostTextsAreShown)
{
    platform::StringTableEntry entries[] = {{7, "Saving picture"}};
    platform::StringTable table(entries, 1);
    platform::SetCurrentStringTable(&table);
    GQXBasicUIContext context;
    GQXProgress outer(&context);
    outer.SetTextById(7);
    GQXProgress inner(&context);
    inner.SetText("inner text");
    inner.SetTextById(7);
    EXPECT_EQ(shown.text, "Saving picture");
    // The empty text comes from before SetTextById(7). The two inner calls add no entry, not even
    // the one that repeats the same id.
    EXPECT_EQ(shown.texts, (std::vector<std::string>{"", "Saving picture"}));
    // The table and its entries are locals, so the global pointer is cleared before they go out of
    // scope.
    platform::SetCurrentStringTable(nullptr);
}

TEST_F(UIContextTest, CancelReachesEveryLevel)
{
    GQXBasicUIContext context;
    GQXProgress outer(&context);
    GQXProgress inner(&context);
    EXPECT_FALSE(inner.IsCancelled());
    RecordingProgressDialog::SetCancelled(true);
    EXPECT_TRUE(inner.IsCancelled());
    EXPECT_TRUE(outer.IsCancelled());
}

TEST_F(UIContextTest, NoDialogMeansNothingShownAndNothingCancelled)
{
    // This replaces the fixture's record, so the checks below read failing and not shown.
    RecordingProgressDialog::Record& failing = RecordingProgressDialog::Install(/*failCreate=*/true);
    RecordingProgressDialog::SetCancelled(true);
    GQXBasicUIContext context;
    GQXProgress p(&context);
    EXPECT_EQ(context.Dialog(), nullptr);
    EXPECT_TRUE(failing.destroyed);
    p.SetPos(40);
    EXPECT_TRUE(failing.percents.empty());
    EXPECT_FALSE(p.IsCancelled());

    RecordingProgressDialog::Uninstall();
    GQXBasicUIContext bare;
    GQXProgress q(&bare);
    EXPECT_FALSE(q.IsCancelled());
}

TEST_F(UIContextTest, FirstContextIsCurrentUntilDestroyed)
{
    EXPECT_EQ(GQXUIContext::GetCurrent(), nullptr);
    auto* first = new GQXBasicUIContext;
    GQXBasicUIContext second;
    EXPECT_EQ(GQXUIContext::GetCurrent(), first);
    delete first;
    // The second context was alive the whole time, yet it does not move up when the first one
    // goes.
    EXPECT_EQ(GQXUIContext::GetCurrent(), nullptr);
}

TEST_F(UIContextTest, PrintAbortStopsOnSpoolerErrorsAndCancel)
{
    GQXApplicationUIContext context;
    ASSERT_TRUE(context.BeginPrinting(nullptr));
    GQXProgress p(&context);
    EXPECT_TRUE(GQXApplicationUIContext::AbortProc(0));
    EXPECT_TRUE(GQXApplicationUIContext::AbortProc(-4)); // out of disk: go on
    EXPECT_FALSE(context.IsAborted());
    EXPECT_FALSE(GQXApplicationUIContext::AbortProc(-1));
    EXPECT_TRUE(context.IsAborted());
    EXPECT_TRUE(p.IsCancelled());
    context.EndPrinting();
    // EndPrinting clears the abort, so the same progress can go on; a cancel in the dialog then
    // stops AbortProc even with code 0.
    EXPECT_FALSE(p.IsCancelled());
    RecordingProgressDialog::SetCancelled(true);
    EXPECT_FALSE(GQXApplicationUIContext::AbortProc(0));
}
