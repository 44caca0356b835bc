/*
 * Opens picture windows through a document template added to the running program and checks how
 * QuelvarDocFrameWindow opens, fits itself, keeps a least size, paints its edges, passes on focus
 * and closes. The template's factories read the fixture's wanted, withView and imageView whenever
 * a document opens, so a test sets them before it calls Open. Frames go away by deferred deletion,
 * so DeleteLater has to run before a test looks at what is left.
 */
#include "quelvartestapp.h"

#include "app/frames/quelvardocframewindow.h"
#include "editor/view/gqximageview.h"
#include "framework/app/gqxtoolmanager.h"
#include "framework/app/gqxview.h"
#include "platform/docview/doctemplate.h"
#include "platform/docview/document.h"
#include "platform/docview/mainframe.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <optional>
#include <string>

namespace {

// Fills a frame without drawing anything. It is not a GQXImageView, so ActiveImageView returns
// null while it is the active view.
struct PictureView : GQXView {
    PictureView() : GQXView(Scrolling::ScrollView) {}
    void OnDocumentChanged() override {}
    void Draw(GQXDisplayContext&, const GQRect&) override {}
    void RecalcSizes() override {}
    unsigned GetViewType() override { return 0x10000; }
};

// An editor frame whose zoom asks for a client size of its choosing (or none).
struct ZoomingFrame : QuelvarDocFrameWindow {
    // Empty means that InitialZoom gives no answer.
    std::optional<QSize> wanted;
    int asked = 0;
    GQXImageView* ActiveImageView() const override { return dynamic_cast<GQXImageView*>(GetActiveView()); }
    bool InitialZoom(const GQRect&, const GQRect&, GQRect& result) override
    {
        // Counted before the early return, so requests that get no answer are counted as well.
        ++asked;
        if (!wanted)
            return false;
        // The rectangle holds 16-bit values, so a wanted width or height must not exceed 32,767.
        result = GQRect{0, 0, static_cast<int16_t>(wanted->width()), static_cast<int16_t>(wanted->height())};
        return true;
    }
};

// Registers no tools and reports success, which is enough for a test to ask which view is current.
struct NoTools : GQXToolManager {
    bool RegisterTools() override { return true; }
};

constexpr unsigned kEditorTemplate = 3;

struct QuelvarDocFrameWindows : QuelvarStarted {
    std::optional<QSize> wanted;
    bool withView = true;
    bool imageView = false;

    void SetUp() override
    {
        // The base starts the program, so it has to run before the main frame and the templates
        // are used.
        QuelvarStarted::SetUp();
        app.GetMainFrame()->setGeometry(0, 0, 1000, 800);
        // Added last, which is why Open can find it as DocTemplates().back().
        app.AddDocTemplate(new platform::DocTemplate(
            kEditorTemplate, [] { return new platform::Document; },
            [this] {
                auto* frame = new ZoomingFrame;
                // Set before the frame is handed over, so its first zoom request already sees the
                // size.
                frame->wanted = wanted;
                frame->move(40, 40); // inside the main window, so it may grow
                return frame;
            },
            [this]() -> platform::View* {
                // Looked at first, so withView matters only while imageView is false.
                if (imageView)
                    return new GQXImageView;
                return withView ? new PictureView : nullptr;
            }));
    }

    // Closes what a test left open and carries out the pending deletions before the fixture, whose
    // fields the factories use, is destroyed.
    void TearDown() override
    {
        app.CloseAllDocuments();
        DeleteLater();
    }

    // Opens a document without a path and lets events run, so the frame has been shown and sized
    // on return. The last top-level frame is taken as the new one; the result is null if there is
    // none or it has another type, so callers assert it.
    ZoomingFrame* Open()
    {
        platform::Document* doc = app.DocTemplates().back()->OpenDocumentFile(nullptr);
        EXPECT_NE(doc, nullptr);
        QApplication::processEvents();
        auto frames = app.GetMainFrame()->TopLevelFrames();
        return frames.empty() ? nullptr : dynamic_cast<ZoomingFrame*>(frames.back());
    }

    // processEvents does not by itself carry out deletions requested at the same event loop level,
    // so they are delivered here. The null receiver means the pending deletions of all objects.
    static void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

// Being a top-level window and being absent from the MDI list together show that the frame is no
// child of the browser area.
TEST_F(QuelvarDocFrameWindows, OpensAsAWindowOfItsOwnBesideTheMainWindow)
{
    ZoomingFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowHandle()->transientParent(), nullptr) << "own task-bar entry";
    EXPECT_FALSE(app.GetMainFrame()->MdiArea()->subWindowList().contains(frame));
    EXPECT_TRUE(frame->GetActiveView()->isVisible());
    EXPECT_EQ(frame->GetActiveView()->geometry(), frame->Client()->rect()) << "the view fills a normal window";
}

// The window is fitted once, to the client size the zoom asks for (plus the
// border and the extra height); a zoom that does not answer is asked again.
TEST_F(QuelvarDocFrameWindows, FitsItselfOnceToWhatItsZoomAsks)
{
    struct Case {
        std::optional<QSize> wanted;
        bool fitted;
    };
    for (const Case& c : {Case {QSize(300, 200), true}, Case {std::nullopt, false}}) {
        wanted = c.wanted;
        ZoomingFrame* frame = Open();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->IsFitted(), c.fitted);
        if (c.fitted) {
            // Two pixels on each of two opposite sides: 300 by 200 becomes 304 wide, and 204 plus
            // kExtraFitHeight high.
            const int edges = 2 * 2;
            EXPECT_EQ(frame->Client()->size(),
                      QSize(300 + edges, 200 + edges + QuelvarDocFrameWindow::kExtraFitHeight));
        }
        // Taken before the resize, so the comparison below counts only the requests that the
        // resize causes.
        const int asked = frame->asked;
        EXPECT_GE(asked, 1);
        frame->resize(520, 410);
        QApplication::processEvents();
        EXPECT_EQ(frame->size(), QSize(520, 410)) << "a fitted window is not fitted again";
        EXPECT_EQ(frame->asked > asked, !c.fitted);
        // The frame has to be gone before the next round, where Open takes the last frame in the
        // list.
        frame->DestroyFrame();
        DeleteLater();
    }
}

// The scroll bar width comes from the current style, so the limit varies with it: at 16 pixels, a
// request for 10 by 10 must leave a client area of at least 144 each way.
TEST_F(QuelvarDocFrameWindows, CannotBeMadeSmallerThanItsDefaultAreaWithScrollBars)
{
    ZoomingFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->resize(10, 10);
    QApplication::processEvents();
    const int scroll = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_GE(frame->Client()->width(), 128 + scroll);
    EXPECT_GE(frame->Client()->height(), 128 + scroll);
}

// A maximised window shows a shadow and a highlight line at its top and at its
// bottom; a normal one none.
TEST_F(QuelvarDocFrameWindows, AMaximisedWindowShowsTwoLinesAtTopAndBottom)
{
    // Without a view nothing covers the client area, so the grab shows what the frame itself
    // paints.
    withView = false;
    ZoomingFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const QRgb face = frame->palette().color(QPalette::Button).rgb();
    const QRgb shadow = frame->palette().color(QPalette::Dark).rgb();
    const QRgb light = frame->palette().color(QPalette::Light).rgb();
    // The normal state is checked first because the window opens that way.
    for (bool maximised : {false, true}) {
        if (maximised)
            frame->showMaximized();
        // Lets the change of state and the repaint happen before the picture is taken.
        QApplication::processEvents();
        ASSERT_EQ(frame->isMaximized(), maximised);
        QImage client = frame->Client()->grab().toImage();
        const int h = client.height();
        // Both ends have the shadow above the highlight. In a client area 600 high, the lines are
        // rows 0 and 1, then 598 and 599.
        const int x = client.width() / 2;
        EXPECT_EQ(client.pixel(x, 0), maximised ? shadow : face);
        EXPECT_EQ(client.pixel(x, 1), maximised ? light : face);
        EXPECT_EQ(client.pixel(x, h / 2), face);
        EXPECT_EQ(client.pixel(x, h - 2), maximised ? shadow : face);
        EXPECT_EQ(client.pixel(x, h - 1), maximised ? light : face);
    }
}

// The tool manager hears which view has the focus; when the window goes, the
// main window comes back to the front. Saves a screenshot of a maximised one.
TEST_F(QuelvarDocFrameWindows, TellsTheToolsAboutFocusAndHandsTheFrontBackWhenClosed)
{
    // Made before the frame opens, so it is there to hear of the first focus.
    NoTools tools;
    imageView = true;
    ZoomingFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    GQXImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    frame->showMaximized();
    frame->activateWindow();
    // Activation is granted by the window system some time after the request, so the test waits
    // for it before asking about focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(tools.GetCurrentView(), view);

    QDir().mkpath(ZV_SCREENSHOT_DIR);
    EXPECT_TRUE(frame->grab().save(QString(ZV_SCREENSHOT_DIR) + "/quelvar-editorframe-maximised.png", "PNG"));

    platform::MainFrame* main = app.GetMainFrame();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_EQ(tools.GetCurrentView(), view) << "a released view stays current";

    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_TRUE(frame->close());
    // The closed frame leaves the list of top-level frames only once its deletion has run.
    DeleteLater();
    EXPECT_TRUE(app.GetMainFrame()->TopLevelFrames().empty());
    // The test does not activate the main window here, so closing the frame has to bring it
    // forward.
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_EQ(QApplication::activeWindow(), main);
}

// Closing a modified picture asks to save it; Cancel keeps the window and the picture.
TEST_F(QuelvarDocFrameWindows, ACancelledSaveKeepsTheWindow)
{
    zvtest::ScriptedMessages messages;
    ZoomingFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Turns null when the frame is deleted, which a plain pointer could not show.
    QPointer<ZoomingFrame> kept = frame;
    platform::Document* doc = frame->GetActiveDocument();
    doc->SetModifiedFlag();

    // Given in advance, because the question is asked and answered inside close().
    messages.Answer(platform::MessageAnswer::Cancel);
    EXPECT_FALSE(frame->close());
    // A deletion wrongly requested by the refused close would run here, and the next check would
    // catch it.
    DeleteLater();
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, platform::Document::kAskToSaveString);
    EXPECT_EQ(app.DocTemplates().back()->GetDocuments().size(), 1u);

    // No closes without saving, so this time the window and its document both go.
    messages.Answer(platform::MessageAnswer::No);
    EXPECT_TRUE(frame->close());
    DeleteLater();
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(app.DocTemplates().back()->GetDocuments().empty());
}
