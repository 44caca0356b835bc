/*
 * Opens pictures through the application object and checks the separate editor windows that
 * result: titles, menu and tool bar, initial zoom, fitting, shortcuts, cursors and the undo budget
 * shared by two windows. The fixture starts the application before each test and ends it
 * afterwards, and its Open helper hands back the last frame in the main window's list. Commands go
 * in through tool bar actions, window shortcuts or the document. Checked and enabled states of
 * actions are read after OnIdle, which refreshes them.
 */
#include "gqximageframewindow.h"

#include "editorviewtesting.h"

#include "framework/app/toolcursor.h"
#include "platform/docview/doctemplate.h"
#include "platform/docview/mainframe.h"
#include "platform/resourcetables/bitmapresources.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>

using namespace editortest;

const platform::BitmapTable& quelvar_bitmaps();

namespace {

// Pictures opened as the program opens them: through the editor's template, each in a window of its own.
struct ImageFrameWindowTest : ::testing::Test {
    // Strings and bitmaps are installed before InitInstance, so that whatever start-up builds can
    // use them. A failed ASSERT here makes GoogleTest skip the test body, though TearDown still
    // runs.
    void SetUp() override
    {
        UseProgramStrings();
        platform::SetCurrentBitmapTable(&quelvar_bitmaps());
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(app.GetMainFrame(), nullptr);
        app.GetMainFrame()->resize(900, 700);
        app.GetMainFrame()->show();
    }
    void TearDown() override
    {
        app.CloseAllDocuments();
        // Handles events posted while the documents closed, before ExitInstance ends the
        // application they belong to.
        QApplication::processEvents();
        app.ExitInstance();
    }

    GQXImageFrameWindow* Open(int width, int height)
    {
        // release() gives up the test's ownership of the picture. Events are then processed so
        // that pending show and layout work is done before a test measures the window.
        EXPECT_TRUE(app.NewImageDocument(Gradient(width, height).release(), 0));
        QApplication::processEvents();
        std::vector<platform::ChildFrame*> frames = app.GetMainFrame()->TopLevelFrames();
        // Null when there is no frame or the last one is of another type; callers check this
        // before going on.
        return frames.empty() ? nullptr : dynamic_cast<GQXImageFrameWindow*>(frames.back());
    }

    static QAction* Button(GQXImageFrameWindow& frame, unsigned command)
    {
        for (QAction* action : frame.ToolBar()->actions())
            if (action->data().toUInt() == command)
                return action;
        return nullptr;
    }

    EditorTestApplication app;
};

TEST_F(ImageFrameWindowTest, ZoomTextIsThePercentageRoundedDown)
{
    GQXImageView view;
    struct Case {
        int16_t num, den;
        const char* text;
    };
    // The value is 100 * num / den with the fraction dropped: 1/3 gives 33.33 and shows 33. At 1/1
    // the text is empty, not 100%.
    for (Case c : {Case{1, 1, ""}, Case{1, 2, " (50%)"}, Case{1, 3, " (33%)"}, Case{4, 1, " (400%)"}}) {
        view.SetZoom(c.num, c.den);
        EXPECT_EQ(GQXImageFrameWindow::GetZoomText(&view), QString(c.text)) << c.num << "/" << c.den;
    }
    EXPECT_EQ(GQXImageFrameWindow::GetZoomText(nullptr), QString());
}

TEST_F(ImageFrameWindowTest, APictureOpensInAWindowOfItsOwnWithTheEditorsMenuToolBarAndView)
{
    GQXImageFrameWindow* frame = Open(40, 30);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow()) << "top-level, not in the main window's area";
    EXPECT_TRUE(frame->isVisible());
    ASSERT_NE(frame->ActiveImageView(), nullptr);
    EXPECT_EQ(frame->ActiveImageView()->GetParentFrame(), frame);
    EXPECT_TRUE(frame->IsFitted());

    QStringList menus;
    for (QAction* a : frame->MenuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Image", "&Tools", "&View", "&Help"}));

    // Ten buttons on pictures of bitmap 3, in three separated groups.
    const unsigned expected[] = {57604, 57603, 0, 32889, 32890, 33430, 33739, 0, 33754, 33417, 0, 32824, 32826};
    const QList<QAction*> buttons = frame->ToolBar()->actions();
    // Checked before the loop because expected is indexed by the button's position. The 13 entries
    // are ten commands and three zeros, each zero standing for a separator.
    ASSERT_EQ(buttons.size(), qsizetype(std::size(expected)));
    for (int i = 0; i < buttons.size(); ++i) {
        if (expected[i] == 0) {
            EXPECT_TRUE(buttons[i]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(buttons[i]->data().toUInt(), expected[i]);
        const QPixmap picture = buttons[i]->icon().pixmap(QSize(16, 15));
        ASSERT_FALSE(picture.isNull()) << expected[i];
        EXPECT_TRUE(picture.toImage().hasAlphaChannel()) << "magenta shows the bar through";
    }
    EXPECT_EQ(Button(*frame, 33430)->toolTip(), QString("Crop"));
    EXPECT_EQ(frame->windowTitle().toStdString(), frame->GetActiveDocument()->GetTitle()) << "100%: no zoom text";
}

TEST_F(ImageFrameWindowTest, TheFirstZoomIsTheSmallestWholeReductionUpTo8ThatFits)
{
    struct Case {
        int w, h;
        int16_t den;
    };
    const GQRect offered{0, 0, 800, 600};
    // The divisor is the first, counting from 1, whose result fits 800 by 600: 3000 x 2000 is 1500
    // wide at 2, 1000 at 3, and fits as 750 x 500 at 4. A width of 801 misses by one pixel and so
    // needs 2. 10000 / 8 is still 1250, but 8 is the limit.
    for (Case c : {Case{3000, 2000, 4}, Case{10000, 600, 8}, Case{800, 600, 1}, Case{801, 10, 2}, Case{120, 90, 1}}) {
        GQXImageFrameWindow* frame = Open(c.w, c.h);
        ASSERT_NE(frame, nullptr);
        GQRect placement{10, 20, 110, 120};
        GQRect result;
        ASSERT_TRUE(frame->InitialZoom(placement, offered, result)) << c.w;
        int16_t num, den;
        frame->ActiveImageView()->GetZoom(num, den);
        EXPECT_EQ(num, 1) << c.w;
        EXPECT_EQ(den, c.den) << c.w;
        // The zoomed picture's size from the placement's corner, kept inside what is offered.
        EXPECT_EQ(result.left, 10);
        EXPECT_EQ(result.top, 20);
        // The picture's size alone decides the zoom, not the corner: 800 x 600 keeps 1/1 although
        // it would reach 810 from x = 10, and the rectangle is cut to 800. For 3000 x 2000 the
        // right edge is 10 + 750 = 760.
        EXPECT_EQ(result.right, std::min(10 + c.w / c.den, 800)) << c.w;
        EXPECT_EQ(result.bottom, std::min(20 + c.h / c.den, 600)) << c.w;
        GQRect none;
        EXPECT_FALSE(frame->InitialZoom(placement, GQRect{0, 0, 0, 600}, none)) << "nothing offered";
        frame->close();
    }
}

TEST_F(ImageFrameWindowTest, TheFittedClientAreaLeavesRoomForTheScrollBarsItNeeds)
{
    GQXImageFrameWindow* frame = Open(500, 400);
    ASSERT_NE(frame, nullptr);
    frame->ActiveImageView()->SetZoom(1, 1);
    // The scroll bar's width depends on the Qt style in use, so it is asked for, not written as a
    // number.
    const int bar = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frame);
    struct Case {
        int w, h;
        QSize fitted;
    };
    // A bar takes room from the other direction: a client only 300 wide needs a horizontal bar,
    // which adds bar + 1 to the height of 400. With both sides too small, 300 x 200 keeps its
    // size.
    for (Case c : {Case{900, 900, QSize(500, 400)}, Case{300, 900, QSize(300, 400 + 1 + bar)},
                   Case{900, 200, QSize(500 + 1 + bar, 200)}, Case{300, 200, QSize(300, 200)}}) {
        QRect r(50, 60, c.w, c.h);
        frame->FitWindowRect(r);
        EXPECT_EQ(r, QRect(QPoint(0, 0), c.fitted)) << c.w << " x " << c.h;
    }
}

TEST_F(ImageFrameWindowTest, ToolBarMenuAndKeysReachTheViewAndDocumentAndTheTitleShowsTheZoom)
{
    GQXImageFrameWindow* frame = Open(60, 40);
    ASSERT_NE(frame, nullptr);
    GQXImageView* view = frame->ActiveImageView();
    const std::string title = frame->GetActiveDocument()->GetTitle();

    Button(*frame, GQXImageView::kCmdZoomIn)->trigger();
    int16_t num, den;
    view->GetZoom(num, den);
    EXPECT_EQ(num * 1.0 / den, 2.0);
    EXPECT_EQ(frame->windowTitle().toStdString(), title + " (200%)");
    Button(*frame, GQXImageView::kCmdZoomOut)->trigger();
    Button(*frame, GQXImageView::kCmdZoomOut)->trigger();
    EXPECT_EQ(frame->windowTitle().toStdString(), title + " (50%)");

    // Crop and Red Eye: the current tool's button is the checked one.
    QAction* crop = Button(*frame, GQXImageFrameWindow::kCmdCrop);
    crop->trigger();
    // Idle processing brings the button's checked state in line with the tool, so it runs before
    // the button is read.
    frame->OnIdle();
    ASSERT_NE(GQXToolManager::GetInstance()->GetCurrentTool(), nullptr);
    EXPECT_EQ(GQXToolManager::GetInstance()->GetCurrentTool()->GetCommandId(), int(GQXImageFrameWindow::kCmdCrop));
    EXPECT_TRUE(crop->isChecked());
    EXPECT_FALSE(Button(*frame, GQXImageFrameWindow::kCmdRedEye)->isChecked());

    // Ctrl+Y is in no menu: the accelerator table gives the window a key for Redo.
    GQXImageDocument* document = view->GetImageDocument();
    ASSERT_TRUE(document->RouteCommand(33408)); // flip: one state to take back
    document->Undo();
    ASSERT_TRUE(document->CanRedo());
    QAction* redo = nullptr;
    for (QAction* action : frame->actions())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Y))
            redo = action;
    ASSERT_NE(redo, nullptr);
    // The enabled state must be refreshed first: after the undo there is something to redo, and Qt
    // ignores trigger() on an action that was disabled.
    frame->OnIdle();
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_FALSE(document->CanRedo());
}

TEST_F(ImageFrameWindowTest, ASecondWindowOnOneDocumentNumbersBoth)
{
    GQXImageFrameWindow* first = Open(60, 40);
    ASSERT_NE(first, nullptr);
    platform::Document* document = first->GetActiveDocument();
    platform::ChildFrame* made = document->GetDocTemplate()->CreateNewFrame(document);
    auto* second = dynamic_cast<GQXImageFrameWindow*>(made);
    ASSERT_NE(second, nullptr);
    second->InitialUpdateFrame(document, true);
    // The first title dates from when this was the document's one window, so it is worked out
    // again now that two exist. At 1/1 nothing follows the number.
    first->OnUpdateFrameTitle();
    EXPECT_EQ(first->windowTitle().toStdString(), document->GetTitle() + ":1");
    EXPECT_EQ(second->windowTitle().toStdString(), document->GetTitle() + ":2");
}

TEST_F(ImageFrameWindowTest, EveryToolCursorIsAPictureOfTheProgramsOwn)
{
    struct Case {
        int index;
        QPoint hotSpot;
    };
    // Collects each picture for comparison with all later ones, so two indexes sharing one picture
    // fail even when their hot spots differ.
    std::vector<QImage> seen;
    for (Case c : {Case{2, {11, 11}}, Case{7, {15, 15}}, Case{8, {3, 30}}, Case{11, {24, 7}}, Case{17, {15, 26}},
                   Case{27, {11, 11}}, Case{43, {8, 8}}, Case{44, {15, 11}}, Case{46, {15, 15}}, Case{47, {11, 11}},
                   Case{73, {15, 15}}, Case{83, {15, 15}}}) {
        SetToolCursor(c.index);
        const QCursor cursor = CurrentToolCursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.index;
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.index;
        const QImage picture = cursor.pixmap().toImage();
        EXPECT_EQ(picture.size(), QSize(32, 32)) << c.index;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), picture), seen.end()) << c.index << " looks like another";
        seen.push_back(picture);
    }
    // The chosen cursor stays in force after the test, so index 0 is put back for whatever runs
    // next.
    SetToolCursor(0);
}

TEST_F(ImageFrameWindowTest, ScreenshotOfTheEditorWindow)
{
    GQXImageFrameWindow* frame = Open(320, 200);
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    // Fitted to the picture at 100 percent: no scroll bars.
    GQXImageView* view = frame->ActiveImageView();
    EXPECT_EQ(view->ClientRect().Width(), 320);
    EXPECT_EQ(view->ClientRect().Height(), 200);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-window.png")));
}

} // namespace

namespace {

// Two editor windows whose undo states need more than the tile memory offers
// (3 MB in memory, 2 MB of spill file): the window in the background gives up
// its history before the one being edited loses any.
struct ImageFrameWindowBudgetTest : ImageFrameWindowTest {
    void SetUp() override
    {
        // Set before the base SetUp starts the application, so the sizes are in place when the
        // first picture opens. The second function reports 2 << 20 = 2097152 bytes.
        SetMachineSource({[] { return uint64_t(1); }, [](const std::string&) { return uint64_t(2) << 20; }});
        ImageFrameWindowTest::SetUp();
    }
};

TEST_F(ImageFrameWindowBudgetTest, TheBackgroundWindowsHistoryGoesFirst)
{
    constexpr unsigned kFlipHorizontal = 33408;
    GQXImageFrameWindow* first = Open(400, 300);
    ASSERT_NE(first, nullptr);
    GQXImageDocument* background = first->ActiveImageView()->GetImageDocument();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(background->RouteCommand(kFlipHorizontal));
    ASSERT_EQ(background->CountBefore(), 4);

    GQXImageFrameWindow* second = Open(400, 300);
    ASSERT_NE(second, nullptr);
    GQXImageDocument* edited = second->ActiveImageView()->GetImageDocument();
    // Opening a window makes its document the active undo controller, which leaves the first
    // document in the background.
    ASSERT_EQ(GQMUndoController::GetActive(), edited);
    for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(edited->RouteCommand(kFlipHorizontal)) << i;
        // A count below i is normal once the fixed maximum is reached; a count below kept means
        // the budget took a state, and by then the background history must already be empty.
        const int kept = std::min(i, int(GQMUndoController::kMaximumBeforeCurrent));
        if (edited->CountBefore() < kept) {
            EXPECT_EQ(background->CountBefore(), 0) << "the edited window lost a state first, at flip " << i;
        }
    }
    // Guards against passing for nothing: if no state was given up, the check inside the loop may
    // not have run at all.
    EXPECT_LT(background->CountBefore(), 4) << "the budget was too large to show anything";
    EXPECT_GE(edited->CountBefore(), 1);
    // Both pictures are whole: the first was flipped four times, the second twelve.
    const auto expected = ReadPlanes(Gradient(400, 300).get(), ChannelsRGB);
    // Both flip counts are even, so the flips cancel and the pictures equal the unedited gradient.
    // Dropping undo states must leave the current pixels alone.
    EXPECT_EQ(ReadPlanes(background->GetCurrentImage(), ChannelsRGB), expected);
    EXPECT_EQ(ReadPlanes(edited->GetCurrentImage(), ChannelsRGB), expected);
}

} // namespace
