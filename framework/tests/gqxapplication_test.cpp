/*
 * Runs a TestApplication through start-up, idle passes, closing and exit, and checks what it
 * leaves behind: its log of hook calls, the frame's geometry and the stored window position.
 * InitInstance comes before work on the frame and ExitInstance after it. The window position
 * passes from one application object to the next through the profile entry WindowPos, which the
 * tests write and read directly. Timing is driven by a fake clock, while window changes are
 * awaited by running the event loop.
 */
#include "gqmidleeventhandler.h"
#include "testapplication.h"
#include "windowposvalue.h"

#include "platform/files/folders.h"
#include "platform/system/appprofile.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QProcess>
#include <QWindow>

namespace {

// Lets events run until done() holds (or a generous time has passed).
template <class Done>
bool WaitFor(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is asked once more after the loop, so a wait that ran out returns false unless
    // the state has been reached by then.
    return done();
}

// Shows the frame on the (offscreen) screen and lets it be exposed.
void Expose(QWidget* w)
{
    w->show();
    WaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); });
}

platform::AppProfile Profile() { return platform::AppProfile("Zentova", TestApplication::kName); }

QRect DefaultNormalRect()
{
    QRect work = platform::WorkArea();
    // Sizes are cut to whole pixels and the rest is halved: a work area of 800x600 gives 720x540
    // at 40,30, then moved to the area's own corner.
    int r = work.width() * 9 / 10, b = work.height() * 9 / 10;
    return QRect((work.width() - r) / 2, (work.height() - b) / 2, r, b).translated(work.topLeft());
}

} // namespace

TEST(ApplicationStartUp, RunsTheHooksInOrder)
{
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.log, "company;precheck;profile;templates;frame;placement;inithook;formats;");
    ASSERT_NE(app.Frame(), nullptr);
    EXPECT_TRUE(app.Frame()->isVisible());
    EXPECT_EQ(app.GetProgramFolder(), platform::ProgramFolder());
    app.ExitInstance();
}

TEST(ApplicationStartUp, AFailedStartEndsAtThatHookAndStillRunsTheExitHook)
{
    struct Case {
        // A pointer to member lets each row name the one switch to set. The logs show that the
        // exit hook runs wherever the start ends, while hide(user) is logged only for the failures
        // at the templates and at the frame.
        bool TestApplication::*fail;
        const char* log;
    } cases[] = {
        {&TestApplication::failPreInit, "company;precheck;exithook;"},
        {&TestApplication::failTemplates, "company;precheck;profile;templates;hide(user);exithook;"},
        {&TestApplication::failFrame, "company;precheck;profile;templates;frame;hide(user);exithook;"},
        {&TestApplication::failInitHook, "company;precheck;profile;templates;frame;placement;inithook;exithook;"},
    };
    for (const Case& c : cases) {
        TestApplication app;
        // The member access binds tighter than .*, so this sets the switch of app that c.fail
        // points to.
        app.*c.fail = true;
        app.Run(); // the event loop is never entered
        EXPECT_EQ(app.log, c.log);
    }
}

TEST(ApplicationDocuments, AFileThatCannotBeReadIsReported)
{
    zvtest::ScriptedMessages messages;
    TestApplication app;
    EXPECT_EQ(app.OpenDocumentFile("/no/such/picture.jpg"), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 1184u);
    EXPECT_EQ(messages.shown[0].args, std::vector<std::string>{"/no/such/picture.jpg"});
    // An empty name or one that begins with a blank opens nothing and says nothing.
    EXPECT_EQ(app.OpenDocumentFile(""), nullptr);
    EXPECT_EQ(app.OpenDocumentFile(" x.jpg"), nullptr);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(ApplicationPlacement, DefaultIsNineTenthsOfTheWorkAreaCentred)
{
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.Frame()->geometry(), DefaultNormalRect());
    app.ExitInstance();
}

TEST(ApplicationPlacement, StoredPositionIsUsedUnlessSavedOnALargerScreenOrMalformed)
{
    QSize screen;
    {
        // The screen size is read while an application object lives. The block ends that object
        // before the loop creates its own.
        TestApplication probe;
        screen = platform::ScreenSize();
    }
    // The first two numbers are the screen size at the time of saving, the fourth is the show
    // command, and the last four are left, top, right and bottom. So 10 20 410 320 is a window of
    // 400x300 at 10,20.
    std::string smaller = "320 200 0 1 -1 -1 -1 -1 10 20 410 320";
    // One pixel wider than the present screen is enough to refuse the value. A stored screen of
    // equal size, in the row above it, is still accepted.
    std::string larger = std::to_string(screen.width() + 1) + " " + std::to_string(screen.height()) +
                         " 0 1 -1 -1 -1 -1 10 20 410 320";
    struct Case {
        std::string value;
        bool used;
    } cases[] = {
        {smaller, true},
        {std::to_string(screen.width()) + " " + std::to_string(screen.height()) + " 0 1 -1 -1 -1 -1 10 20 410 320", true},
        {larger, false},
        {"320 200 0 1 -1 -1 -1 -1 10 20 410", false}, // eleven numbers
        {"*", false},
    };
    for (const Case& c : cases) {
        Profile().WriteProfileString("Settings", "WindowPos", c.value.c_str());
        TestApplication app;
        ASSERT_TRUE(app.InitInstance());
        // Stored coordinates count from the corner of the work area, so they have to be moved by
        // that corner before they are compared with the geometry.
        QRect expected = c.used ? QRect(10, 20, 400, 300).translated(platform::WorkArea().topLeft()) : DefaultNormalRect();
        EXPECT_EQ(app.Frame()->geometry(), expected) << c.value;
        app.ExitInstance();
    }
}

TEST(ApplicationPlacement, CloseBeforeTheFirstPaintIsIgnoredAfterItThePositionIsSaved)
{
    QRect moved(30, 40, 500, 400);
    {
        TestApplication app;
        // The frame stays hidden so that it cannot be painted before the first close is tried.
        app.showOnStart = false;
        ASSERT_TRUE(app.InitInstance());
        GQXAppFrameWindow* frame = app.Frame();
        EXPECT_FALSE(frame->close());
        // "*" is the default passed in, and getting it back shows that the refused close wrote no
        // position.
        EXPECT_EQ(Profile().GetProfileString("Settings", "WindowPos", "*"), "*");
        Expose(frame);
        frame->setGeometry(moved.translated(platform::WorkArea().topLeft()));
        EXPECT_TRUE(frame->close());
        QSize screen = platform::ScreenSize();
        // The right and bottom edges are stored, not the size: 30 + 500 is 530 and 40 + 400 is
        // 440.
        std::string expected = std::to_string(screen.width()) + " " + std::to_string(screen.height()) +
                               " 0 1 -1 -1 -1 -1 30 40 530 440";
        EXPECT_EQ(Profile().GetProfileString("Settings", "WindowPos", "*"), expected);
        app.ExitInstance();
    }
    // The second application starts only after the first is gone and has nothing but the profile
    // entry to place its frame by.
    TestApplication next;
    ASSERT_TRUE(next.InitInstance());
    EXPECT_EQ(next.Frame()->geometry(), moved.translated(platform::WorkArea().topLeft()));
    next.ExitInstance();
}

TEST(ApplicationPlacement, ClosingAMaximisedWindowSavesTheScreenItsShowCommandAndNormalRectangle)
{
    TestApplication app;
    ASSERT_TRUE(app.InitInstance());
    GQXAppFrameWindow* frame = app.Frame();
    Expose(frame);
    // Taken before maximising, because geometry then reports the maximised size, while the saved
    // rectangle must be the one to restore to.
    QRect normal = frame->geometry();
    frame->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(frame->close());
    QSize screen;
    platform::WindowPlacement saved;
    ASSERT_TRUE(ParseWindowPos(Profile().GetProfileString("Settings", "WindowPos", "*"), screen, saved));
    EXPECT_EQ(screen, platform::ScreenSize());
    EXPECT_EQ(saved.showCommand, unsigned(platform::kShowMaximized));
    EXPECT_EQ(saved.normal, normal.translated(-platform::WorkArea().topLeft()));
    app.ExitInstance();
}

TEST(ApplicationPlacement, WindowPosValueRoundTrips)
{
    platform::WindowPlacement p;
    p.showCommand = platform::kShowMaximized;
    p.normal = QRect(5, 6, 100, 50);
    std::string value = FormatWindowPos(QSize(1024, 768), p);
    EXPECT_EQ(value, "1024 768 0 3 -1 -1 -1 -1 5 6 105 56");
    QSize screen;
    platform::WindowPlacement back;
    ASSERT_TRUE(ParseWindowPos(value, screen, back));
    EXPECT_EQ(screen, QSize(1024, 768));
    // The fourth number of the value, 3, is kShowMaximized.
    EXPECT_EQ(back.showCommand, 3u);
    EXPECT_EQ(back.normal, p.normal);
}

TEST(ApplicationIdle, EveryPassRunsTheHandlersAndAsksForMore)
{
    // A handler takes part from its construction on, so no call is needed to register this one.
    struct Counter : GQMIdleEventHandler {
        int calls = 0;
        void OnIdle() override { ++calls; }
    } counter;
    TestApplication app;
    // The result is true whatever the count, so passes keep coming. Four passes give four calls.
    for (long count : {0L, 1L, 7L, 100000L})
        EXPECT_TRUE(app.OnIdle(count));
    EXPECT_EQ(counter.calls, 4);
}

TEST(ApplicationIdle, SplashEndsFiveSecondsAfterTheTimerStartsAlsoAcrossTheTickWrap)
{
    // The second start lies 4096 ms before a 32-bit tick count wraps. After 4999 ms the low 32
    // bits read 903, and only an unsigned difference still yields 4999; a plain comparison of the
    // two values would go wrong.
    for (uint64_t start : {uint64_t{1000}, uint64_t{0xFFFFF000}}) {
        zvtest::FakeClock clock(1000000000, start);
        TestApplication app;
        app.OnIdle(0);
        EXPECT_EQ(app.log, ""); // timer off
        app.SetIdleTimerStart(static_cast<uint32_t>(start));
        app.EnableIdleTimer(true);
        clock.Advance(4999);
        app.OnIdle(1);
        EXPECT_EQ(app.log, "") << start;
        clock.Advance(1);
        app.OnIdle(2);
        EXPECT_EQ(app.log, "hide(timer);") << start;
    }
}

TEST(ApplicationSingleInstance, ASecondStartBringsTheFirstToTheFrontAndEnds)
{
    TestApplication app;
    // The check has to come first and find no other instance, since the helper process below is to
    // meet this one as the first.
    ASSERT_FALSE(app.CheckSingleInstance());
    ASSERT_TRUE(app.InitInstance());
    Expose(app.Frame());
    QWidget other;
    Expose(&other);
    // Another window takes the activation, as otherwise the frame would be active already and the
    // test could not see it being brought forward.
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }));

    auto runHelper = [] {
        QProcess second;
        second.start(INSTANCE_HELPER, {});
        // The first instance answers the second's call from its event loop.
        QElapsedTimer waited;
        waited.start();
        while (second.state() != QProcess::NotRunning && waited.elapsed() < 30000) {
            // Waiting in slices of 10 ms keeps this process answering. A single long wait would
            // block the event loop that the second process depends on until one of them gave up.
            second.waitForFinished(10);
            QApplication::processEvents();
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    };
    // The helper ends with 3 when it finds a running instance and with 0 when it is the first.
    EXPECT_EQ(runHelper(), 3);
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == app.Frame(); }));

    app.ExitInstance();
    EXPECT_EQ(runHelper(), 0); // after the first has ended the next start is a first one
}

TEST(ApplicationStatusBar, StatusTextGoesToThePanes)
{
    TestApplication app;
    app.SetStatusText(0, "nothing happens without a main frame");
    ASSERT_TRUE(app.InitInstance());
    app.SetStatusText(0, "Ready");
    EXPECT_EQ(app.Frame()->statusBar()->currentMessage(), "Ready");
    app.SetStatusText(2, "NUM");
    QStringList panes;
    // Pane 0 is the status bar's message, but the other text sits in a label, so the labels are
    // searched.
    for (QLabel* l : app.Frame()->statusBar()->findChildren<QLabel*>())
        panes << l->text();
    EXPECT_TRUE(panes.contains("NUM"));
    app.ExitInstance();
}
