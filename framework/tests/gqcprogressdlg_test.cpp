/*
 * Checks the progress dialog both through GQXProgress, which puts it up for a running operation,
 * and on its own. The first two tests start a whole application and move a fake clock by hand, so
 * the two-second delay is tested without waiting. The others create the dialog directly, or only
 * paint its busy figure into an image.
 */
#include "gqcprogressdlg.h"
#include "gqxprogress.h"
#include "gqxuicontext.h"
#include "testapplication.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/fakeclock.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

const platform::StringTable& quelvar_strings();

namespace {

// Null when the context has no dialog or one of another type.
GQCProgressDlg* Dialog() { return dynamic_cast<GQCProgressDlg*>(GQXUIContext::GetCurrent()->Dialog()); }

void Press(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so its effect can be checked at once.
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(ProgressDialog, ShowsTwoSecondsInDisablesTheOwnerAndEscapeOnlyCancels)
{
    // Declared first, so that the fake time is in place before the application and the progress
    // start, and outlives both.
    zvtest::FakeClock clock;
    platform::SetCurrentStringTable(&quelvar_strings());
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(GQXUIContext::GetCurrent(), &app.UIContext());
    QWidget* owner = app.GetMainFrame();
    {
        // The inner block sets the life of the progress: its end must remove the dialog and enable
        // the owner again, which is checked right after.
        GQXProgress progress(GQXUIContext::GetCurrent());
        progress.SetText("Saving a.jpg");
        GQCProgressDlg* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(owner->isEnabled());
        EXPECT_TRUE(dialog->isEnabled());
        EXPECT_FALSE(dialog->isVisible());

        // The limit is exact: at 1999 ms the dialog is still hidden, and one millisecond later the
        // next SetPos shows it.
        clock.Advance(1999);
        progress.SetPos(10);
        EXPECT_FALSE(dialog->isVisible());
        clock.Advance(1);
        progress.SetPos(42);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Zentova Uploader");
        EXPECT_EQ(dialog->StatusText(), "Saving a.jpg");
        EXPECT_EQ(dialog->PercentText(), " 42% ");
        EXPECT_EQ(dialog->BarValue(), 42);

        Press(dialog, Qt::Key_Return); // Enter does nothing
        EXPECT_FALSE(progress.IsCancelled());
        Press(dialog, Qt::Key_Escape);
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_TRUE(dialog->isVisible()); // the operation decides when to stop
    }
    EXPECT_EQ(GQXUIContext::GetCurrent()->Dialog(), nullptr);
    EXPECT_TRUE(owner->isEnabled());
    app.ExitInstance();
}

// Eleven steps of 150 ms make 1650 ms, which stays below the two seconds.
TEST(ProgressDialog, AQuickOperationNeverShowsIt)
{
    zvtest::FakeClock clock;
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    bool everVisible = false;
    {
        GQXProgress progress(GQXUIContext::GetCurrent());
        for (int i = 0; i <= 100; i += 10) {
            clock.Advance(150);
            progress.SetPos(i);
            everVisible = everVisible || Dialog()->isVisible();
        }
    }
    EXPECT_FALSE(everVisible);
    EXPECT_TRUE(app.GetMainFrame()->isEnabled());
    app.ExitInstance();
}

TEST(ProgressDialog, TheSamePercentageLeavesTheControlsAlone)
{
    TestApplication app;
    GQCProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetPercent(5);
    EXPECT_EQ(dialog.PercentText(), " 5% ");
    // Something else wrote the control; the same percentage does not write it again.
    dialog.findChildren<QLabel*>()[1]->setText("x");
    dialog.SetPercent(5);
    EXPECT_EQ(dialog.PercentText(), "x");
    dialog.SetPercent(6);
    EXPECT_EQ(dialog.PercentText(), " 6% ");
}

// The position is half the number of ticks, rounded down. The loop brings the total to 200, where
// the position would be 100 and becomes 0 instead.
TEST(ProgressDialog, BusyFigureMovesEverySecondTickAndStartsOverAtTheEnd)
{
    TestApplication app;
    GQCProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetBusy(1);
    dialog.BusyTick(1);
    EXPECT_EQ(dialog.BusyPosition(), 0);
    dialog.BusyTick(1);
    EXPECT_EQ(dialog.BusyPosition(), 1);
    for (int i = 2; i < 200; ++i)
        dialog.BusyTick(1);
    EXPECT_EQ(dialog.BusyPosition(), 0); // reached 100 at tick 200 and starts again
    dialog.BusyTick(1);
    dialog.BusyTick(1);
    EXPECT_EQ(dialog.BusyPosition(), 1);
}

TEST(ProgressDialog, BusyFigureIsALineWithTwoPulses)
{
    QImage image(100, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    GQCProgressDlg::DrawBusyFigure(painter, 100, 16, 50);
    // The painter must be finished before the image's pixels are read.
    painter.end();
    // Flat at mid-height before the pulse and after it; the pulse reaches the top and the bottom row.
    EXPECT_EQ(image.pixelColor(10, 8), Qt::black);
    EXPECT_EQ(image.pixelColor(95, 8), Qt::black);
    EXPECT_EQ(image.pixelColor(10, 0), Qt::white);
    bool top = false, bottom = false;
    // Searches a range of columns because only the rows a pulse reaches matter, not the exact
    // column of its peak.
    for (int x = 50; x < 70; ++x) {
        top = top || image.pixelColor(x, 0) == Qt::black;
        bottom = bottom || image.pixelColor(x, 15) == Qt::black;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
}
