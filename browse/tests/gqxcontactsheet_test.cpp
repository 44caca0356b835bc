/*
 * Drives the thumbnail grid of the contact sheet with simulated clicks, keys, idle passes and
 * drops, and reads the outcome from the document's selection, its item order and the files on
 * disk. A test writes its pictures, shows the sheet, and takes its click points from the grid's
 * own cell geometry, so they follow the font and the width. The selection and the item order
 * belong to the document, not to the grid. Thumbnails are made during idle passes, so a test that
 * compares finished cells first lets the idle work run out. Drawing a single thumbnail is tested
 * apart, on a plain image.
 */
#include "sheettesting.h"
#include "thumbnaildrawing.h"

#include "browse/model/thumbnailcache.h"
#include "framework/display/gqxscreenxdc.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/shell/filedragdata.h"

#include <QPainter>
#include <QScrollBar>

using browsetest::SheetTest;

namespace {

using GridTest = SheetTest;

} // namespace

TEST_F(GridTest, LayoutFillsTheWidthAndAResizeKeepsTheFirstVisibleItem)
{
    Pictures(30);
    Show(460, 300);
    ASSERT_EQ(document->StoredViewMode(), 2);
    // The caption's height depends on the font, so the expected cell height is put together from
    // the grid's own caption values, while the width is a fixed 110.
    int cw = grid->CellWidth(), ch = grid->CellHeight();
    EXPECT_EQ(cw, 110);
    EXPECT_EQ(ch, 10 + 2 * (grid->CaptionHeight() + grid->CaptionGap()) + 60 + 1);
    EXPECT_EQ(grid->Columns(), grid->ClientRect().Width() / cw);
    // Adding Columns() - 1 before the division rounds up, so a partly filled last row counts: with
    // four columns (30 + 3) / 4 gives 8 rows.
    EXPECT_EQ(grid->TotalRows(), (30 + grid->Columns() - 1) / grid->Columns());
    EXPECT_EQ(grid->VisibleRows(), grid->ClientRect().Height() / ch);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());

    // Scroll so that item 12 (row 3 of 4 columns) is first, then narrow the window.
    grid->ScrollBy(0, 12 / grid->Columns() - grid->VisibleRect().top);
    // Row 3 of four columns begins with item 12. In three columns that item lies on row 12 / 3 =
    // 4, so the top row has to change for the same item to stay first.
    int first = grid->VisibleRect().top * grid->Columns();
    // Room for exactly three cells: the frame on both sides and the scroll bar take their width
    // from the client area, so they are added.
    grid->resize(3 * cw + 2 * grid->frameWidth() + grid->verticalScrollBar()->width(), grid->height());
    QApplication::processEvents();
    EXPECT_EQ(grid->Columns(), 3);
    EXPECT_EQ(grid->VisibleRect().top, first / 3) << "the first visible item stays on the first row";

    // Narrower than a cell, lower than a row: one column, one visible row.
    grid->resize(60, 60);
    QApplication::processEvents();
    EXPECT_EQ(grid->Columns(), 1);
    EXPECT_EQ(grid->VisibleRows(), 1);
}

TEST_F(GridTest, EmptySheetHasNoRowsAndClicksStartABand)
{
    Show(400, 300);
    EXPECT_EQ(grid->TotalRows(), 0);
    EXPECT_EQ(grid->VisibleRows(), 0);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    // Without items every point is outside a cell, so the press starts a band. Neither its release
    // nor the arrow key has an item to select.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(grid->IsBandActive());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(60, 60));
    QTest::keyClick(grid->viewport(), Qt::Key_Right);
    EXPECT_EQ(document->GetSelectedCount(), 0);
}

TEST_F(GridTest, ClicksSelectAsPlainCtrlAndShiftClicksDo)
{
    Pictures(12);
    Show(460, 400);
    struct Step {
        int position; // -1: the margin strip of cell 5
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
    } steps[] = {
        {7, Qt::ShiftModifier, {7}}, // no anchor yet: the clicked item becomes it
        {9, Qt::ShiftModifier, {7, 8, 9}},
        {9, Qt::ControlModifier, {7, 8}},
        {2, Qt::NoModifier, {2}},
        {5, Qt::ControlModifier, {2, 5}},
        {2, Qt::NoModifier, {2, 5}}, // a plain click inside the selection keeps it
        {6, Qt::ShiftModifier, {2, 3, 4, 5, 6}}, // from the anchor, 2
        {0, Qt::ShiftModifier, {0, 1, 2}},
        {-1, Qt::ShiftModifier, {0, 1, 2}}, // a band start with Shift keeps the selection
        {-1, Qt::NoModifier, {}},
    };
    // The steps run on one sheet without a reset, so each expected selection builds on the anchor
    // and selection left by the step before; moving or adding a step changes what follows.
    for (const Step& s : steps) {
        // Five pixels up and left of the rectangle of cell 5 lies in the gap between the cells,
        // where no item is hit.
        QPoint at = s.position >= 0 ? CellCentre(s.position) : grid->GetCellRect(5).topLeft() - QPoint(5, 5);
        Click(at, s.modifiers);
        EXPECT_EQ(Selected(), s.selected) << "click on " << s.position << " with " << s.modifiers;
    }
}

TEST_F(GridTest, ABandAboveTheTopScrollsAndSelectsAtRelease)
{
    Pictures(40);
    Show(460, 260);
    int columns = grid->Columns();
    grid->ScrollBy(0, 3);
    ASSERT_EQ(grid->VisibleRect().top, 3);
    // From the margin right of the last cell of the first visible row, up and out of the window.
    QPoint start = grid->GetCellRect(3 * columns + 1).bottomLeft() + QPoint(-5, 2);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, start);
    // Five moves are two more than the three hidden rows need, which shows that the scrolling
    // stops at row 0 instead of running past it.
    for (int i = 0; i < 5; ++i)
        QTest::mouseMove(grid->viewport(), QPoint(start.x() - 30, -10));
    EXPECT_EQ(grid->VisibleRect().top, 0) << "one row a move until the first row shows";
    EXPECT_EQ(document->GetSelectedCount(), 0) << "nothing is selected while the band is dragged";
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(start.x() - 30, -10));
    std::vector<int> expected;
    // The band starts in the gap between the first two columns on row 3 and ends over the first
    // column above row 0. With four columns that is items 0, 4, 8 and 12. The start has to scroll
    // along with the cells; kept as a window position it would no longer reach down to row 3.
    for (int row = 0; row <= 3; ++row)
        expected.push_back(row * columns);
    EXPECT_EQ(Selected(), expected);

    // Shift and a band over selected and unselected cells: both invert.
    QPoint a = grid->GetCellRect(0).topLeft() - QPoint(4, 4), b = CellCentre(columns + 1);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, a);
    QTest::mouseMove(grid->viewport(), b);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, b);
    // With four columns the second band covers items 0, 1, 4 and 5. Items 0 and 4 were selected
    // and drop out, 1 and 5 come in, and 8 and 12 lie outside the band and stay selected.
    expected = {1, columns + 1, 2 * columns, 3 * columns};
    EXPECT_EQ(Selected(), expected);
}

TEST_F(GridTest, ArrowKeysAtTheEdges)
{
    Pictures(10);
    Show(460, 400);
    int c = grid->Columns();
    // The positions in the table hold for four columns only: Down from 0 gives 4 and Up from 9
    // gives 5, while Down from 7 would need item 11, past the last one, 9.
    ASSERT_EQ(c, 4);
    struct Step {
        int from;
        Qt::Key key;
        int to; // -2: nothing happens at all
    } steps[] = {
        {-1, Qt::Key_Right, 0}, {0, Qt::Key_Left, 0}, {0, Qt::Key_Up, 0},    {0, Qt::Key_Down, 4}, {4, Qt::Key_Right, 5},
        {9, Qt::Key_Right, -2}, {7, Qt::Key_Down, 7}, {9, Qt::Key_Up, 5},    {8, Qt::Key_Left, 7},
    };
    for (const Step& s : steps) {
        // Every step begins from a known selection; a from of -1 leaves it empty, and there Right
        // picks item 0.
        document->SelectNone();
        if (s.from >= 0)
            document->Select(document->GetItem(s.from));
        QTest::keyClick(grid->viewport(), s.key);
        // A to of -2 is checked as an unchanged selection, so for Right from 9 the expected item
        // is 9 itself.
        EXPECT_EQ(Selected(), std::vector<int> {s.to == -2 ? s.from : s.to}) << s.from << " key " << s.key;
    }
}

TEST_F(GridTest, OneCellPerIdlePassAndEveryThumbnailMade)
{
    Pictures(12, 320, 240);
    Show(460, 300);
    std::size_t pending = grid->PendingItems().size();
    EXPECT_EQ(pending, 12u) << "no thumbnail yet: every cell waits, those below the window too";
    int passes = 0;
    // The limit of 100 passes turns a cell that never finishes into a failed check below rather
    // than a test that hangs.
    while (!grid->PendingItems().empty() && passes < 100) {
        Idle();
        ++passes;
        std::size_t now = grid->PendingItems().size();
        // A pass may take 12 waiting cells to 11 or leave them at 12, but not to 10. The 1 is
        // added on the left because the sizes are unsigned and a difference could wrap.
        EXPECT_GE(now + 1, pending) << "at most one cell a pass";
        pending = now;
    }
    EXPECT_TRUE(grid->PendingItems().empty());
    for (GQXDocumentFile* item : document->DisplayItems())
        EXPECT_TRUE(item->GetLoadedImage());
}

// A cell drawn again (its picture saved anew, its file renamed) keeps its
// frame and caption; one whose thumbnail is gone gets it back on the next
// idle passes, and the window is as it was.
TEST_F(GridTest, ACellDrawnAgainKeepsItsFrameAndCaption)
{
    Pictures(3, 320, 240);
    Show(460, 300);
    // The idle work has to be finished before the picture for comparison is taken, or thumbnails
    // arriving later would make the images differ.
    IdleUntilQuiet();
    Click(CellCentre(1));
    Paint();
    // Taken after the click, so this picture shows cell 1 as selected, and a redraw has to bring
    // that look back as well.
    const QImage before = grid->viewport()->grab().toImage();
    GQXDocumentFile* item = document->GetItem(1);

    grid->InvalidateItem(item);
    EXPECT_TRUE(grid->PendingItems().empty()) << "the cell is drawn whole at once";
    EXPECT_EQ(grid->viewport()->grab().toImage(), before);

    // Drops the finished thumbnail but keeps the item, so the next drawing has a caption to show
    // and no picture, and the cell goes back among those waiting.
    item->ReleaseLoadedImage();
    grid->InvalidateItem(item);
    const QRect cell = grid->GetCellRect(1);
    // Down to the thumbnail's border, which goes with the thumbnail.
    const QRect caption(cell.left(), cell.top(), cell.width(), grid->CenteredBox(cell).top() - 2 - cell.top());
    EXPECT_EQ(grid->viewport()->grab(caption).toImage(), before.copy(caption)) << "the caption stays";
    EXPECT_EQ(grid->PendingItems().size(), 1u) << "the thumbnail is made on idle";
    IdleUntilQuiet();
    EXPECT_EQ(grid->viewport()->grab().toImage(), before);
}

TEST_F(GridTest, IdlePassesArePromptWhileCellsWaitThenReturnToThePeriod)
{
    for (int i = 0; i < 50; ++i)
        Picture("p" + std::to_string(100 + i) + ".jpg", 320, 240);
    // The good pictures are numbered from 100, so the undecodable p000.jpg sorts before them and
    // becomes item 0; items 1 to 50 are the ones that must get a thumbnail.
    ASSERT_TRUE(zvtest::WriteFile(folder + "p000.jpg", browsetest::Undecodable(zvtest::ReadFile(folder + "p100.jpg"))));
    // The cache is shared within the process; thumbnails left in it by an earlier test could spare
    // the idle passes the very work this test watches.
    ThumbnailCache::Shared().Clear();
    Show(1000, 1400);
    int passes = 0;
    // Work can wait in two places, the grid's cells and the document's thumbnail requests, and the
    // interval may go back to the period only when both are empty.
    while ((!grid->PendingItems().empty() || !document->ThumbnailRequests().empty()) && passes < 500) {
        Idle();
        ++passes;
        if (!grid->PendingItems().empty() || !document->ThumbnailRequests().empty()) {
            EXPECT_EQ(app.IdleInterval(), 0) << "work waits: the next pass follows promptly";
        }
    }
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(document->GetItem(i)->GetLoadedImage()) << i;
    EXPECT_FALSE(document->GetItem(0)->GetLoadedImage()) << "the corrupt picture keeps its placeholder";
    // The loop does not check the interval after the pass that ends the work, so one further pass
    // with nothing to do has to show the period restored.
    Idle();
    EXPECT_EQ(app.IdleInterval(), platform::Application::kIdlePeriodMs) << "nothing left: back to the period";
}

TEST_F(GridTest, DraggingTheOneSelectedPictureMovesIt)
{
    Pictures(8);
    Show(460, 400);
    auto names = [&] {
        std::string s;
        // Character 3 of a name such as p005.jpg is its last digit, so the order reads as a string
        // with one digit per picture. This tells up to ten pictures apart.
        for (int i = 0; i < document->ItemCount(); ++i)
            s += grid->GetItemFileName(document->GetItem(i)).CStr()[3];
        return s;
    };
    ASSERT_EQ(names(), "01234567");
    struct Case {
        int from;
        QPoint to;
        bool armed;
        std::string order;
    } cases[] = {
        {1, CellCentre(1), true, "01234567"},          // its own cell
        {1, CellCentre(2), true, "01234567"},          // the next cell: same place
        {1, CellCentre(5), true, "02341567"},          // before 5
        {6, CellCentre(0), true, "60234157"},
    };
    // The cases build on one another, and from is a position, not a picture's number. The third
    // case lifts picture 1 out and puts it before 5, giving 02341567; in the fourth, position 6
    // holds picture 6, which goes to the front and gives 60234157.
    for (const Case& c : cases) {
        document->SelectNone();
        Click(CellCentre(c.from));
        // The click before only selects the picture. It is this second press, on the one selected
        // item, that arms the move.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(c.from));
        EXPECT_EQ(grid->IsReorderArmed(), c.armed);
        QTest::mouseMove(grid->viewport(), c.to);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, c.to);
        EXPECT_EQ(names(), c.order) << c.from;
    }
    // Two selected, or Ctrl and Shift, never arm a move.
    document->Select(document->GetItem(3));
    // The picture moved in the last case is still selected, so together with item 3 there are two.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(3));
    EXPECT_FALSE(grid->IsReorderArmed());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, CellCentre(3));
    document->SelectNone();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(3));
    EXPECT_FALSE(grid->IsReorderArmed());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(3));
}

TEST(ThumbnailDrawing, SmallThumbnailsAreEnlargedAndLargeOnesShrunk)
{
    // No fixture is used here, so the test makes its own QApplication. That object keeps
    // references to argc and argv, which therefore have to live as long as it does.
    int argc = 1;
    char name[] = "draw";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    displaytest::TileMemory tiles;
    // Both sizes have the shape 4:3, so they end up in the same rectangle and differ only in
    // whether they grow or shrink on the way.
    for (auto [w, h] : {std::pair {40, 30}, std::pair {160, 120}}) {
        browsetest::StubItem item("a.jpg", 1);
        auto* image = new GQXMemoryImage;
        ASSERT_EQ(image->Create(ModeRGB, int16_t(w), int16_t(h), nullptr), 0);
        uint8_t gray[3] = {128, 128, 128};
        GQRect all {0, 0, int16_t(w), int16_t(h)};
        image->FillRectColor(gray, &all, ChannelsRGB, 0);
        uint8_t black[3] = {0, 0, 0};
        GQRect dot {int16_t(w / 2), int16_t(h / 2), int16_t(w / 2 + 1), int16_t(h / 2 + 1)};
        image->FillRectColor(black, &dot, ChannelsRGB, 0);
        item.SetLoadedImage(image);
        QImage surface(96, 96, QImage::Format_RGB32);
        surface.fill(Qt::red);
        QPainter painter(&surface);
        GQXScreenXDC dc;
        dc.Attach(&painter);
        QRect fitted;
        EXPECT_TRUE(DrawFittedThumbnail(&item, QRect(0, 0, 96, 96), dc, true, &fitted));
        // The context still points at the painter, so it lets go before the painter ends.
        dc.Detach();
        painter.end();
        // 4:3 in a square of 96 gives 96 x 72, centred with (96 - 72) / 2 = 12 pixels above and
        // below, for either source size.
        EXPECT_EQ(fitted, QRect(0, 12, 96, 72)) << w;
        EXPECT_EQ(surface.pixel(48, 11), qRgb(255, 0, 0)) << "outside the fitted rectangle: untouched";
        EXPECT_NE(surface.pixel(48, 12), qRgb(255, 0, 0));
        // Sharpening lights a halo around the dot; plain scaling keeps every pixel at 128 or below.
        int lightest = 0;
        // Row 48 runs through the dot in both cases: source row 15 of 30 and row 60 of 120 both
        // land at 12 + 36 = 48, and the dot's column lands at 48 too. Columns 30 to 65 take in its
        // surroundings.
        for (int x = 30; x < 66; ++x)
            lightest = std::max(lightest, qRed(surface.pixel(x, 48)));
        if (w == 40)
            EXPECT_GT(lightest, 130);
        else
            EXPECT_LE(lightest, 128);
        surface.save(QString::fromStdString(std::string(ZV_SCREENSHOT_DIR) + "/thumbnail-" + std::to_string(w) + ".png"));
    }
}

TEST_F(GridTest, ScreenshotsOfBothThumbnailSizes)
{
    Pictures(9, 320, 240);
    Show(640, 420);
    IdleUntilQuiet();
    document->Select(document->GetItem(1));
    document->Select(document->GetItem(4));
    Screenshot("grid-small");
    document->SetViewMode(1);
    // Changing the size leaves cells waiting again, so the idle work runs out once more before the
    // second picture is taken.
    IdleUntilQuiet();
    Screenshot("grid-large");
    EXPECT_EQ(grid->BoxSize(), QSize(160, 120));
}

namespace {

// Drops data on view at its centre; whether the drag over it was taken.
bool DropOn(GQXContactSheet& view, const QMimeData* data)
{
    QPoint at = view.viewport()->rect().center();
    // Shift is held, which commonly asks for a move, and the source allows both actions, so an
    // effect of Copy shows that the sheet itself decided.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // A refused drag gets no drop, just as Qt sends none to a widget that did not accept the drag,
    // so the caller sees false for either refusal.
    if (!enter.isAccepted() || !move.isAccepted())
        return false;
    EXPECT_EQ(move.dropAction(), Qt::CopyAction) << "keys never change the effect";
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    return drop.isAccepted();
}

// A sheet whose drags are recorded instead of run.
class RecordingDragSheet : public GQXQuelvarDiskContactSheet {
public:
    // Data belongs to this method, which has to delete it. The paths are read first, and Copy is
    // returned as if a target had taken the files.
    Qt::DropAction RunDrag(QMimeData* data) override
    {
        dragged = platform::DroppedPaths(data);
        ++drags;
        delete data;
        return Qt::CopyAction;
    }
    std::vector<std::string> dragged;
    int drags = 0;
};

} // namespace

TEST_F(GridTest, DroppedFilesAndAFoldersFilesAreCopiedFlatIntoTheShownFolder)
{
    Pictures(2);
    Show(460, 300);
    const std::string outside = zvtest::TestHome() + "outside/";
    ::mkdir(outside.c_str(), 0755);
    ::mkdir((outside + "trip").c_str(), 0755);
    ::mkdir((outside + "trip/sub").c_str(), 0755);
    // The shown folder lies beside outside in the test home, so names that begin with ../ place
    // these pictures where the sheet does not list them.
    Picture("../outside/a.jpg");
    Picture("../outside/b.jpg");
    Picture("../outside/trip/c.jpg");
    Picture("../outside/trip/sub/d.jpg");
    std::unique_ptr<QMimeData> data(
        platform::MakeFileDragData({outside + "a.jpg", outside + "b.jpg", outside + "trip"}));
    EXPECT_TRUE(DropOn(*grid, data.get()));
    EXPECT_EQ(zvtest::FilesIn(folder), (std::vector<std::string> {"a.jpg", "b.jpg", "c.jpg", "p000.jpg", "p001.jpg"}))
        << "the folder's files, not its subfolder";
    EXPECT_TRUE(zvtest::ReadFile(outside + "a.jpg").size() > 0) << "copied, not moved";
    EXPECT_EQ(document->ItemCount(), 5) << "the sheet reads its folder again";

    // A file dropped on its own folder stays whole.
    std::string before = zvtest::ReadFile(folder + "p000.jpg");
    // Source and target are the same file here. A copy that opened the target for writing before
    // reading the source would leave it empty.
    std::unique_ptr<QMimeData> own(platform::MakeFileDragData({folder + "p000.jpg"}));
    DropOn(*grid, own.get());
    EXPECT_EQ(zvtest::ReadFile(folder + "p000.jpg"), before);

    QMimeData text;
    text.setText("not files");
    EXPECT_FALSE(DropOn(*grid, &text));
    std::unique_ptr<QMimeData> none(platform::MakeFileDragData({}));
    EXPECT_FALSE(DropOn(*grid, none.get())) << "an empty list is refused";
}

TEST_F(GridTest, ADragLeavesTheSheetWithEverySelectedFileOnlyWhenArmedByAPress)
{
    Pictures(3);
    // The window is built by hand because the grid has to be the recording class. The view joins
    // the document before OnNewDocument, and the folder is opened only once the window is shown.
    host = std::make_unique<QWidget>();
    shell.settings.SetThumbnailSize(1);
    document = new GQXQuelvarDiskContactSheetDocument;
    auto* recording = new RecordingDragSheet;
    grid = recording;
    grid->setParent(host.get());
    document->AddView(grid);
    ASSERT_TRUE(document->OnNewDocument());
    grid->OnInitialUpdate();
    grid->setGeometry(0, 0, 460, 300);
    host->show();
    QApplication::processEvents();
    document->Open(folder.c_str(), false);
    Paint();
    // Calling StopAutoScroll directly plays the moment the pointer leaves the window; a drag
    // starts from it only if a press has armed one.
    grid->StopAutoScroll();
    EXPECT_EQ(recording->drags, 0) << "no press, no drag";
    document->Select(document->GetItem(0));
    document->AddToSelection(document->GetItem(2));
    // Ctrl adds picture 1 to pictures 0 and 2, which is why the drag at the end carries three
    // files.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(1));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(1));
    grid->StopAutoScroll();
    EXPECT_EQ(recording->drags, 0) << "released inside: disarmed";
    // A plain press on a selected picture keeps all three selected and arms the drag.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(1));
    grid->StopAutoScroll(); // the pointer left the window with the button down
    ASSERT_EQ(recording->drags, 1);
    EXPECT_EQ(recording->dragged.size(), document->Selection().size());
    EXPECT_EQ(recording->dragged.size(), 3u);
}
