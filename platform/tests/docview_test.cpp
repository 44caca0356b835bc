/*
 * Exercises the document and view framework on an unseen display: command routing, the life of
 * documents and frames, message boxes, termination signals and the pace of idle passes.
 * OpenDocumentFile on a template makes a document, a frame and a view together, and commands then
 * travel from the view outwards until a handler takes them. All but the two idle tests build a
 * Fixture, which joins an application, a main frame and one template. Closed frames and documents
 * are deleted by posted events, so tests run the pending deletions before they look for what
 * should be gone.
 */
#include "application.h"
#include "childframe.h"
#include "commandupdate.h"
#include "doctemplate.h"
#include "document.h"
#include "mainframe.h"
#include "messagebox.h"
#include "qtmessagepresenter.h"
#include "terminationsignal.h"
#include "view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <string>

namespace {

std::string handled; // which target ran the last command

// Lets a test give any target a handler.
template <class Base>
struct Target : Base {
    using Base::Base;
    void Handle(unsigned id, std::string who)
    {
        // Base depends on the template parameter, so its members are found only through this->.
        // The handler does nothing but record a name, which tells a test which target in the chain
        // took the command.
        this->OnCommand(id, [who] { handled = who; });
    }
    void HandleUpdate(unsigned id, std::function<void(platform::CommandUpdate&)> f)
    {
        this->OnUpdateCommand(id, std::move(f));
    }
};

using TestView = Target<platform::View>;
using TestFrame = Target<platform::ChildFrame>;
using TestMain = Target<platform::MainFrame>;
using TestTemplate = Target<platform::DocTemplate>;
using TestApp = Target<platform::Application>;

// A document whose refusals a test can switch on and off while it is open. It reports its own
// destruction through deleted, so the bool pointed to must outlive the document.
struct TestDoc : Target<platform::Document> {
    bool failNew = false;
    bool refuseClose = false;
    bool* deleted = nullptr;
    ~TestDoc() override
    {
        if (deleted)
            *deleted = true;
    }
    bool OnNewDocument() override { return !failNew && platform::Document::OnNewDocument(); }
    bool SaveModified() override { return !refuseClose; }
};

struct Fixture {
    int argc = 1;
    char name[8] = "docview";
    char* argv[2] = {name, nullptr};
    // Widgets need an existing QApplication, so app is declared before main. The application in
    // turn keeps referring to argc and argv, which therefore come before both.
    TestApp app{argc, argv};
    TestMain* main = new TestMain;
    TestDoc* nextDoc = nullptr; // what the template makes next
    TestTemplate* docTemplate;
    platform::ChildFrame::Kind frameKind = platform::ChildFrame::Kind::MdiChild;

    Fixture()
    {
        app.SetMainFrame(main);
        // A document prepared in nextDoc is handed out once; std::exchange clears the pointer, so
        // later calls make fresh ones. The factories read nextDoc and frameKind when they are
        // called, so a test may set either after the fixture is built but before it opens a
        // document.
        docTemplate = new TestTemplate(
            3, [this] { return nextDoc ? std::exchange(nextDoc, nullptr) : new TestDoc; },
            [this] { return new TestFrame(frameKind); }, [] { return new TestView; });
        app.AddDocTemplate(docTemplate);
        main->show();
    }

    // deleteLater only posts an event. Sending the posted events of that type carries the
    // deletions out at once, without a running event loop.
    static void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST(DocView, CommandsTravelViewDocumentTemplateFrameApplicationMainFrame)
{
    Fixture f;
    // Without a document frame the main frame comes before the application.
    f.main->Handle(99, "main");
    f.app.Handle(99, "application");
    EXPECT_TRUE(f.main->RouteCommand(99));
    EXPECT_EQ(handled, "main");

    auto* doc = static_cast<TestDoc*>(f.docTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    // The casts succeed only if the template used the factories it was given, which make the
    // test's own types.
    auto* frame = dynamic_cast<TestFrame*>(f.main->MDIGetActive());
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);

    // The document frame passes what it does not handle to the application
    // before the main frame sees it. Command 100 + k is handled by target k
    // and every target after it.
    const char* names[] = {"view", "document", "template", "frame", "application", "main"};
    // For k = 2 the template, the frame, the application and the main frame get a handler for 102.
    // The view and the document must then pass it on, and the template must win over the three
    // after it.
    for (unsigned k = 0; k < 6; ++k) {
        unsigned id = 100 + k;
        if (k <= 0) view->Handle(id, names[0]);
        if (k <= 1) doc->Handle(id, names[1]);
        if (k <= 2) f.docTemplate->Handle(id, names[2]);
        if (k <= 3) frame->Handle(id, names[3]);
        if (k <= 4) f.app.Handle(id, names[4]);
        f.main->Handle(id, names[5]);
    }
    for (unsigned k = 0; k < 6; ++k) {
        handled.clear();
        EXPECT_TRUE(f.main->RouteCommand(100 + k));
        EXPECT_EQ(handled, names[k]);
    }
    // No target has a handler for 199, so it passes through the whole chain and is reported as not
    // handled.
    EXPECT_FALSE(f.main->RouteCommand(199));
}

TEST(DocView, UpdateHandlersEnableAndCheckActions)
{
    Fixture f;
    auto* doc = static_cast<TestDoc*>(f.docTemplate->OpenDocumentFile(nullptr));
    doc->Handle(200, "doc");
    doc->HandleUpdate(200, [](platform::CommandUpdate& u) {
        u.Enable(false);
        u.SetCheck(1);
    });
    f.app.Handle(202, "app");
    QAction* a200 = f.main->CreateCommandAction(200, f.main);
    QAction* a201 = f.main->CreateCommandAction(201, f.main); // nobody handles it
    QAction* a202 = f.main->CreateCommandAction(202, f.main);
    // The idle pass brings the actions up to date. An update handler decides for 200, although the
    // command has a handler and would be enabled. Without an update handler the existence of a
    // command handler decides: 201 has none and is disabled, 202 has one and is enabled without
    // becoming checkable.
    f.app.RunIdlePass();
    EXPECT_FALSE(a200->isEnabled());
    EXPECT_TRUE(a200->isChecked());
    EXPECT_FALSE(a201->isEnabled());
    EXPECT_TRUE(a202->isEnabled());
    EXPECT_FALSE(a202->isCheckable());
    handled.clear();
    a202->trigger();
    EXPECT_EQ(handled, "app");
}

TEST(DocView, AFailedNewDocumentLeavesNothingBehind)
{
    Fixture f;
    bool deleted = false;
    auto* doc = new TestDoc;
    doc->failNew = true;
    doc->deleted = &deleted;
    f.nextDoc = doc;
    // The document has been made by the time OnNewDocument refuses, so the template must take it
    // back: the object, its entry in the list and any subwindow.
    EXPECT_EQ(f.docTemplate->OpenDocumentFile(nullptr), nullptr);
    Fixture::DeleteLater();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(f.docTemplate->GetDocuments().empty());
    EXPECT_TRUE(f.main->MdiArea()->subWindowList().isEmpty());
}

TEST(DocView, ClosingTheLastFrameClosesTheDocumentUnlessItRefuses)
{
    Fixture f;
    bool deleted = false;
    auto* doc = new TestDoc;
    doc->deleted = &deleted;
    doc->refuseClose = true;
    f.nextDoc = doc;
    ASSERT_EQ(f.docTemplate->OpenDocumentFile(nullptr), doc);
    platform::ChildFrame* frame = f.main->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    // This is the document's last frame, so closing it asks SaveModified first, and a refusal
    // keeps both the frame and the document.
    EXPECT_FALSE(frame->close());
    // Pending deletions run before the check; otherwise a deletion scheduled in spite of the
    // refusal would go unnoticed.
    Fixture::DeleteLater();
    EXPECT_FALSE(deleted);
    doc->refuseClose = false;
    EXPECT_TRUE(frame->close());
    Fixture::DeleteLater();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(f.docTemplate->GetDocuments().empty());
    EXPECT_TRUE(f.main->MdiArea()->subWindowList().isEmpty());
}

// A top-level frame is a window of its own (no parent, so no transient of the
// main window that task bars would leave out), and goes with the main frame.
TEST(DocView, ATopLevelFrameIsAWindowOfItsOwnThatClosesWithTheMainFrame)
{
    Fixture f;
    f.frameKind = platform::ChildFrame::Kind::TopLevel;
    platform::Document* doc = f.docTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    // A QPointer turns null when its object is deleted, so the frame can be checked after the
    // close without touching freed memory.
    QPointer<platform::ChildFrame> frame = doc->GetViews().front()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsTopLevel());
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->parentWidget(), nullptr);
    // windowHandle() is null until the frame has a native window, so this is asserted before the
    // transient parent is read.
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(frame->windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(f.main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(f.main->TopLevelFrames(), std::vector<platform::ChildFrame*>{frame.data()});

    // One without a document goes too.
    QPointer<platform::ChildFrame> bare = new TestFrame(platform::ChildFrame::Kind::TopLevel);
    // The template's frame was entered in the main frame's list when its document was opened. This
    // one is made by hand, so it is entered here to be closed along with the main frame.
    f.main->AddTopLevelFrame(bare);
    bare->show();
    EXPECT_TRUE(f.main->close());
    Fixture::DeleteLater();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(bare.isNull());
    EXPECT_TRUE(f.docTemplate->GetDocuments().empty());
}

TEST(DocView, ANewDocumentFrameOpensWithRoomForItsView)
{
    Fixture f;
    // The main frame is resized and its events are processed before the document is opened, so
    // that the new frame is measured against the settled size of the MDI area.
    f.main->resize(800, 600);
    QApplication::processEvents();
    ASSERT_NE(f.docTemplate->OpenDocumentFile(nullptr), nullptr);
    QApplication::processEvents();
    platform::ChildFrame* frame = f.main->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    QWidget* area = frame->mdiArea();
    // The products are divided as integers: an area 801 pixels wide gives 2403 / 4 = 600.
    EXPECT_EQ(frame->size(), QSize(area->width() * 3 / 4, area->height() * 3 / 4)) << "not a bare title bar";
    QWidget* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->height(), frame->height() / 2);
}

TEST(DocView, PathNamesTitleTheDocumentAndItsFrame)
{
    Fixture f;
    f.app.LoadStdProfileSettings(4);
    platform::Document* doc = f.docTemplate->OpenDocumentFile(nullptr);
    // Setting the path also reaches the frame's title and the application's recent files. The
    // title is cut to the last part of the path, while the list keeps the whole.
    doc->SetPathName("/home/u/Pictures/a.jpg");
    EXPECT_EQ(doc->GetTitle(), "a.jpg");
    EXPECT_EQ(f.main->MDIGetActive()->windowTitle(), "a.jpg");
    ASSERT_EQ(f.app.RecentFiles().size(), 1u);
    EXPECT_EQ(f.app.RecentFiles()[0], "/home/u/Pictures/a.jpg");
}

TEST(DocView, RecentFilesKeepTheNewestAndOutliveTheProgram)
{
    {
        Fixture f;
        f.app.SetAppName("DocViewTest");
        f.app.SetRegistryKey("Zentova");
        f.app.LoadStdProfileSettings(4);
        // With room for four, the fifth path pushes out /p/1.jpg and leaves 5, 4, 3, 2. Adding
        // /p/3.jpg again moves it to the front instead of entering it twice: 3, 5, 4, 2.
        for (const char* path : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg", "/p/5.jpg", "/p/3.jpg"})
            f.app.AddToRecentFileList(path);
        EXPECT_EQ(f.app.RecentFiles(), (std::vector<std::string>{"/p/3.jpg", "/p/5.jpg", "/p/4.jpg", "/p/2.jpg"}));
        // ExitInstance comes before the scope ends the first application, and the scope ends
        // before the next fixture, since a process can have only one QApplication at a time.
        f.app.ExitInstance();
    }
    Fixture next;
    // The stored list is found by the application name and the registry key, so both are set as
    // before, ahead of loading.
    next.app.SetAppName("DocViewTest");
    next.app.SetRegistryKey("Zentova");
    next.app.LoadStdProfileSettings(4);
    EXPECT_EQ(next.app.RecentFiles(), (std::vector<std::string>{"/p/3.jpg", "/p/5.jpg", "/p/4.jpg", "/p/2.jpg"}));
}

TEST(DocView, MessagesOnADisplayNoOneSeesGoToStandardErrorInsteadOfWaiting)
{
    Fixture f; // offscreen, with the program's own presenter
    ASSERT_FALSE(platform::QtMessagePresenter::HasVisibleDisplay());
    // With no one to ask, the answer is the cautious one: Cancel where it is offered, otherwise
    // No, and Ok only where it is the sole button.
    struct Case {
        platform::MessageButtons buttons;
        platform::MessageAnswer answer;
    } cases[] = {
        {platform::MessageButtons::Ok, platform::MessageAnswer::Ok},
        {platform::MessageButtons::OkCancel, platform::MessageAnswer::Cancel},
        {platform::MessageButtons::YesNo, platform::MessageAnswer::No},
        {platform::MessageButtons::YesNoCancel, platform::MessageAnswer::Cancel}, // "save changes?" keeps them
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        platform::MessageAnswer answer = platform::ShowMessageText(0, "Nobody is there to answer.", {}, c.buttons);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Nobody is there to answer.\n");
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(DocView, ATerminationSignalBecomesACallFromTheEventLoop)
{
    Fixture f;
    // The action in force beforehand is kept, to check at the end that destroying the object puts
    // it back.
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    int calls = 0;
    {
        platform::TerminationSignal termination([&] { ++calls; });
        ASSERT_TRUE(termination.Installed());
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        EXPECT_EQ(calls, 0); // not from the handler itself
        // The number of rounds is bounded, so a call that does not come fails the test instead of
        // hanging it.
        for (int i = 0; i < 100 && calls == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Two signals raised before the loop ran are expected to give one call.
        EXPECT_EQ(calls, 1);
        // A second object while one is installed takes nothing over.
        platform::TerminationSignal second([] {});
        EXPECT_FALSE(second.Installed());
    }
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

TEST(DocView, IdlePassesFollowPromptlyWhileWorkRemainsThenReturnToThePeriod)
{
    struct BusyApp : platform::Application {
        using platform::Application::Application;
        int workLeft = 2;
        bool OnIdle(long count) override
        {
            if (workLeft > 0) {
                --workLeft;
                // The request holds for one pass, so it is repeated while work remains. With two
                // pieces of work the first and second pass each leave the interval at 0, and the
                // third returns it to kIdlePeriodMs.
                RequestPromptIdle();
            }
            return platform::Application::OnIdle(count);
        }
    };
    int argc = 1;
    char name[] = "idle";
    char* argv[] = {name, nullptr};
    BusyApp app(argc, argv);
    EXPECT_EQ(app.IdleInterval(), platform::Application::kIdlePeriodMs);
    app.RunIdlePass();
    EXPECT_EQ(app.IdleInterval(), 0);
    app.RunIdlePass();
    EXPECT_EQ(app.IdleInterval(), 0);
    app.RunIdlePass(); // nothing left: the pass asked nothing
    EXPECT_EQ(app.IdleInterval(), platform::Application::kIdlePeriodMs);
}

TEST(DocView, UntouchedIdlePassesWaitForAnEventUnlessWorkOnTimeAsksForThem)
{
    struct QuietApp : platform::Application {
        using platform::Application::Application;
        int passes = 0;
        bool onTime = false;
        bool OnIdle(long count) override
        {
            ++passes;
            // This asks for further passes at the regular period even if no event arrives. It is
            // asked again in each pass, as long as onTime is set.
            if (onTime)
                RequestIdleRhythm();
            return platform::Application::OnIdle(count);
        }
    };
    int argc = 1;
    char name[] = "idle";
    char* argv[] = {name, nullptr};
    QuietApp app(argc, argv);
    int atFirst = -1, afterEvent = -1, onTime = -1;
    // Each timer below is an event too: it wakes the passes, which run on
    // until one pass and the period after it go by without an event.
    QTimer::singleShot(500, &app, [&] { atFirst = app.passes; });
    // What was counted between 500 and 1000 ms are the passes woken by the first timer. Setting
    // onTime here makes the last 700 ms the stretch with work on time.
    QTimer::singleShot(1000, &app, [&] {
        afterEvent = app.passes;
        app.onTime = true;
    });
    QTimer::singleShot(1700, &app, [&] {
        onTime = app.passes - afterEvent;
        app.quit();
    });
    // Run() returns once the third timer calls quit(), so the three counts are complete before
    // they are compared.
    app.Run();
    EXPECT_LE(atFirst, 3) << "nothing happened: about 10 passes at the period, at most 3 before they wait";
    EXPECT_GE(afterEvent - atFirst, 1) << "an event wakes them";
    EXPECT_LE(afterEvent - atFirst, 3) << "then they wait again";
    // Five out of about 14 leaves room for a slow machine and is still more than the three passes
    // allowed to a stretch without such work.
    EXPECT_GE(onTime, 5) << "work on time keeps them coming: about 14 in 700 ms";
}
