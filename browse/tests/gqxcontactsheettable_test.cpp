/*
 * Exercises the details view of the contact sheet by dragging header borders, clicking rows and
 * pressing keys, then reading back column widths, row heights and the selection. The columns come
 * from the shell as a list of ids, which is set before the sheet is shown. Table and grid share
 * one document, whose view mode decides which of them is visible and enabled and which thumbnail
 * size the settings keep.
 */
#include "sheettesting.h"

#include <QScrollBar>

using browsetest::SheetTest;

namespace {

struct TableTest : SheetTest {
    // Drags the header border at x to x + dx.
    void DragBorder(int x, int dx)
    {
        int y = table->HeaderHeight() / 2;
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        // Checked here so that an x that misses the border is reported as such and not mistaken
        // for a drag that changed no width.
        EXPECT_TRUE(table->IsResizing()) << x;
        QTest::mouseMove(table->viewport(), QPoint(x + dx, y));
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, QPoint(x + dx, y));
    }
    std::vector<std::pair<int, int>> Columns()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& c : table->Columns())
            out.push_back({c.id, c.width});
        return out;
    }
};

} // namespace

TEST_F(TableTest, HeaderBordersResizeAndDropColumns)
{
    shell.columns = {10, 3, 2, 9};
    Pictures(3);
    Show(600, 300, 2);
    ASSERT_EQ(document->StoredViewMode(), 4);
    ASSERT_EQ(&Active(), table);
    using Widths = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Columns(), (Widths {{10, 150}, {3, 75}, {2, 75}, {9, 200}}));

    DragBorder(150, -100);
    EXPECT_EQ(Columns(), (Widths {{10, 150}, {3, 75}, {2, 75}, {9, 200}})) << "Name keeps 150 pixels";
    DragBorder(150, 30);
    EXPECT_EQ(Columns(), (Widths {{10, 180}, {3, 75}, {2, 75}, {9, 200}}));
    // Borders lie at the running sum of the widths: with Name at 180 the right border of column 3
    // has moved from 225 to 180 + 75 = 255.
    DragBorder(255, 4);
    DragBorder(255, -4);
    EXPECT_EQ(Columns(), (Widths {{10, 180}, {3, 75}, {2, 75}, {9, 200}})) << "4 pixels change nothing";
    DragBorder(255, -75);
    EXPECT_EQ(Columns(), (Widths {{10, 180}, {2, 75}, {9, 200}})) << "onto its left edge: the column goes";
    // With column 3 gone the border at 255 belongs to column 2, and 75 - 60 leaves 15.
    DragBorder(255, -60);
    EXPECT_EQ(Columns(), (Widths {{10, 180}, {2, 15}, {9, 200}}));
}

TEST_F(TableTest, AResizedBorderRedrawsOnlyWhatMovedAndShowsWhatAFullRepaintWould)
{
    shell.columns = {10, 3, 2, 9};
    Pictures(6);
    Show(600, 300, 2);
    auto shown = [&] {
        QApplication::processEvents();
        return table->viewport()->grab().toImage();
    };
    // Borders at 150 (Name), 225, 300 and 500.
    struct Drag {
        int x, dx;
        bool name;
    } drags[] = {{225, 20, false}, {150, 30, true}, {350, -15, false}, {275, -60, false}, {275, -75, false}};
    // The drags add up. Column 3 grows to 95, Name to 180, and column 2, now ending at 350,
    // shrinks to 60. Column 3 then drops to 35, so column 2 ends at 180 + 35 + 60 = 275, and the
    // last drag to 200 passes its left edge at 215 and removes it.
    for (const Drag& d : drags) {
        Paint();
        // A mark left of the resized column: a partial redraw leaves it alone.
        QImage* surface = table->WindowSurface();
        ASSERT_TRUE(surface);
        surface->setPixelColor(2, 150, Qt::magenta);
        DragBorder(d.x, d.dx);
        QImage partial = shown();
        if (!d.name) {
            EXPECT_EQ(partial.pixelColor(2, 150), QColor(Qt::magenta)) << d.x << " whole window drawn again";
        }
        surface->setPixelColor(2, 150, partial.pixelColor(3, 150));
        table->Invalidate();
        Paint();
        QImage full = shown();
        // The mark was the test's own, so this one pixel is levelled before the two images are
        // compared.
        partial.setPixelColor(2, 150, full.pixelColor(2, 150));
        EXPECT_EQ(partial, full) << "border " << d.x << " moved by " << d.dx;
    }
    EXPECT_EQ(table->Columns().size(), 3u);
}

TEST_F(TableTest, PictureColumnMakesRowsAtLeast36High)
{
    Pictures(2);
    shell.columns = {10, 3};
    Show(500, 300, 2);
    int plain = table->RowHeight();
    EXPECT_LT(plain, 36);
    EXPECT_EQ(table->HeaderHeight(), plain);
    // Deleting the host takes the first window away, so the second Show starts afresh with the new
    // column list.
    host.reset();
    shell.columns = {18, 10};
    Show(500, 300, 2);
    EXPECT_EQ(table->RowHeight(), 36);
}

TEST_F(TableTest, DoubleClickOpensOnlyInTheNameColumnAndKeysMoveTheRow)
{
    shell.columns = {3, 10, 2};
    Pictures(4);
    Show(600, 300, 2);
    QPoint row1(0, table->GetRowRect(1).center().y());
    // Size, 75 pixels wide, comes first and Name follows, so x = 40 falls in Size and x = 100 in
    // Name.
    Click(row1 + QPoint(100, 0));
    EXPECT_EQ(Selected(), std::vector<int> {1});
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row1 + QPoint(40, 0));
    EXPECT_TRUE(shell.edited.empty()) << "the Size column";
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row1 + QPoint(100, 0));
    EXPECT_EQ(shell.edited.size(), 1u) << "the Name column";

    struct Step {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Up, 0}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3},
                 {Qt::Key_Down, 3}};
    // The keys go on from row 1, and the repeated Up and Down show that the selection stops at
    // rows 0 and 3.
    for (const Step& s : steps) {
        QTest::keyClick(table->viewport(), s.key);
        EXPECT_EQ(Selected(), std::vector<int> {s.row});
    }
    // A click on a header cell away from its borders clears the selection and does not sort.
    Click(QPoint(30, table->HeaderHeight() / 2));
    EXPECT_EQ(document->GetSelectedCount(), 0);
}

TEST_F(TableTest, DetailsAndBackRestoreTheGridsPlace)
{
    Pictures(3);
    Show(500, 300, 1);
    QRect place = grid->geometry();
    document->SetViewMode(4);
    EXPECT_EQ(table->geometry(), place);
    EXPECT_TRUE(table->isVisible());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_EQ(shell.settings.GetThumbnailSize(), 2);
    // The table is resized while the grid is hidden, so the grid must take over this new place and
    // not return to its old one.
    table->setGeometry(place.adjusted(0, 0, -20, -10));
    document->SetViewMode(2);
    EXPECT_EQ(grid->geometry(), place.adjusted(0, 0, -20, -10));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(table->isEnabled());
    EXPECT_EQ(shell.settings.GetThumbnailSize(), 1);
    // Mode 1 is kept as "ThumbNail Size" 2, so it comes back as the details view.
    document->SetViewMode(1);
    EXPECT_EQ(shell.settings.GetThumbnailSize(), 2);
    // Sort kinds 5, 6 and 0x8004 are kept as 5.
    for (unsigned kind : {6u, 0x8004u, 3u}) {
        document->SetSortKind(kind);
        EXPECT_EQ(shell.settings.GetThumbnailSort(), kind == 3 ? 3 : 5) << kind;
    }
}

TEST_F(TableTest, ScreenshotWithPicturesAndASelection)
{
    shell.columns = {18, 10, 3, 2, 0, 1, 4};
    Pictures(5, 320, 240);
    Show(700, 300, 1);
    IdleUntilQuiet();
    document->SetViewMode(4);
    document->Select(document->GetItem(1));
    EXPECT_EQ(table->RowHeight(), 36);
    Screenshot("table");
}
