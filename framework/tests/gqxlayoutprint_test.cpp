/*
 * Lays pictures out several to a page on plain images and checks the grid, where pictures and
 * captions land, and when pages begin and end. A counting printer context stands between the
 * layout and the image, so results are compared in pixels without a printer. The calls go in one
 * order: Setup with the context, then BeginCell, PrintImage and NextCell for a picture, and Finish
 * at the end of the job.
 */
#include "displaytesting.h"
#include "gqxlayoutprint.h"
#include "gqxprintdc.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace displaytest;

namespace {

// A page of w x h at dpi: a printer context on an image, counting the pages
// it is asked to start and end; StartPage fails from page failFrom on.
struct Page {
    // Members are destroyed in reverse order, so the image comes first to outlive the painter
    // drawing on it, and the painter in turn outlives the context it is attached to.
    QImage surface;
    QPainter painter;
    struct CountingDC : GQXPrintDC {
        int started = 0, ended = 0, failFrom = 1 << 30;
        // Counts the request before deciding, so a refused start is in the count too. With
        // failFrom at 2, the first call goes on to the base class and the second returns 0.
        int StartPage() override { return ++started >= failFrom ? 0 : GQXPrintDC::StartPage(); }
        int EndPage() override { return ++ended, GQXPrintDC::EndPage(); }
    } dc;

    Page(int w, int h, int dpi) : surface(w, h, QImage::Format_RGB32)
    {
        // Dots per inch become dots per metre, rounded to the nearest: 300 / 0.0254 is 11811.02,
        // stored as 11811. Setup is passed no resolution, so the image has to carry it before the
        // painter begins.
        surface.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        surface.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        surface.fill(Qt::white);
        painter.begin(&surface);
        dc.Attach(&painter);
    }
};

struct LayoutPrintTest : testing::Test {
    // QGuiApplication keeps a reference to argc, so argc is declared first and lives longer.
    int argc = 0;
    QGuiApplication app{argc, nullptr};
    TileMemory tiles;
};

} // namespace

TEST_F(LayoutPrintTest, TheGridFollowsTheCountAndTheOrientation)
{
    // In "letter, 6" two columns share 2550 less one gap, 1200 each; three rows share 3300 less
    // two gaps and 75 at top and bottom, 950 each. Where the width limits the square, the cell is
    // only as high as it needs and the grid is centred: "letter, 4" has cells of 1200 + 210 =
    // 1410, and (3300 - 2 * 1410 - 150) / 2 gives the top of 165.
    struct Case {
        const char* what;
        int w, h, dpi, perPage;
        int rows, columns;
        bool below;
        int side, cellWidth, cellHeight, left, top;
    };
    // Letter at 300 dpi; lines of 8 points are 40 pixels, the gap 150.
    const Case cases[] = {
        // 6 a page: cells 1200 x 950; five lines and a quarter (210) under a square of 950 do
        // not fit, so the square shrinks to 740.
        {"letter, 6", 2550, 3300, 300, 6, 3, 2, true, 740, 1200, 950, 0, 75},
        {"letter across, 6", 3300, 2550, 300, 6, 2, 3, true, 915, 1000, 1125, 0, 75},
        {"letter, 3", 2550, 3300, 300, 3, 3, 1, false, 950, 2550, 950, 0, 75},
        {"letter across, 3", 3300, 2550, 300, 3, 1, 3, true, 1000, 1000, 1210, 0, 670},
        {"letter, 4", 2550, 3300, 300, 4, 2, 2, true, 1200, 1200, 1410, 0, 165},
        {"letter across, 4", 3300, 2550, 300, 4, 2, 2, false, 1125, 1575, 1125, 0, 75},
        // A square page counts as landscape: four with their captions beside.
        {"square, 4", 3000, 3000, 300, 4, 2, 2, false, 1350, 1425, 1350, 0, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(c.w, c.h, c.dpi);
        GQXLayoutPrint layout;
        ASSERT_TRUE(layout.Setup(&page.dc, int16_t(c.perPage), 8, 8));
        EXPECT_EQ(layout.LineHeight(), 40);
        EXPECT_EQ(layout.Rows(), c.rows);
        EXPECT_EQ(layout.Columns(), c.columns);
        EXPECT_EQ(layout.CaptionsBelow(), c.below);
        EXPECT_EQ(layout.BoxWidth(), c.side);
        EXPECT_EQ(layout.CellWidth(), c.cellWidth);
        EXPECT_EQ(layout.CellHeight(), c.cellHeight);
        EXPECT_EQ(layout.GridLeft(), c.left);
        EXPECT_EQ(layout.GridTop(), c.top);
        if (c.below) {
            EXPECT_EQ(layout.CaptionTop(), c.side + 10);
            EXPECT_EQ(layout.CaptionHeight(), 200);
            EXPECT_LE(c.side + 210, layout.CellHeight()) << "five lines and a quarter fit under the square";
        } else {
            // A caption beside the picture starts half a gap away from it and gets the rest of the
            // cell: 2550 - 950 - 75 = 1525 pixels for "letter, 3".
            EXPECT_EQ(layout.CaptionLeft(), c.side + 75);
            EXPECT_EQ(layout.CaptionWidth(), c.cellWidth - c.side - 75);
        }
        // The block of cells lies on the page.
        EXPECT_LE(c.left + c.columns * c.cellWidth + (c.columns - 1) * 150, c.w);
        EXPECT_LE(c.top + c.rows * c.cellHeight + (c.rows - 1) * 150, c.h - 75);
    }
    Page page(2550, 3300, 300);
    GQXLayoutPrint layout;
    for (int16_t count : {0, 1, 2, 5, 8, -6})
        EXPECT_FALSE(layout.Setup(&page.dc, count, 8, 8)) << count;
}

TEST_F(LayoutPrintTest, APictureKeepsItsShapeCentredInItsBox)
{
    // Landscape, four a page, at 72 dpi: cells 782 x 600, squares of 600 with captions beside.
    Page page(1600, 1272, 72);
    GQXLayoutPrint layout;
    ASSERT_TRUE(layout.Setup(&page.dc, 4, 8, 8));
    ASSERT_EQ(layout.BoxWidth(), 600);
    ASSERT_FALSE(layout.CaptionsBelow());
    struct Case {
        int w, h;
        int width, height;
    };
    // Small pictures are enlarged to the box as well: 100 x 50 becomes 600 x 300. In the last case
    // 3 * 600 / 1000 is 1.8, and the width is cut down to 1, not rounded up.
    const Case cases[] = {{100, 50, 600, 300}, {50, 100, 300, 600}, {1000, 1000, 600, 600}, {3, 1000, 1, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto picture = MakePicture(ModeGray, c.w, c.h);
        ASSERT_TRUE(layout.BeginCell(nullptr));
        ASSERT_TRUE(layout.PrintImage(picture.get(), nullptr, false, nullptr, false, nullptr, false));
        // Column and Row are read before NextCell, while they still name the cell just printed.
        const int x = layout.GridLeft() + layout.Column() * (layout.CellWidth() + layout.Gap());
        const int y = layout.GridTop() + layout.Row() * (layout.CellHeight() + layout.Gap());
        EXPECT_EQ(layout.PictureWidth(), c.width);
        EXPECT_EQ(layout.PictureHeight(), c.height);
        EXPECT_EQ(layout.PictureLeft(), x + (600 - c.width) / 2);
        EXPECT_EQ(layout.PictureTop(), y + (600 - c.height) / 2);
        layout.NextCell(nullptr);
    }
}

TEST_F(LayoutPrintTest, PicturesAndCaptionsLandInTheirCells)
{
    // Letter at 100 dpi, six a page: the picture fills the top of its square,
    // the caption lines sit centred under it.
    Page page(850, 1100, 100);
    GQXLayoutPrint layout;
    ASSERT_TRUE(layout.Setup(&page.dc, 6, 8, 8));
    GQXMemoryImage black;
    ASSERT_EQ(black.Create(ModeGray, 400, 200, nullptr), 0);
    GQRect all = black.Bounds();
    black.FillRectValue(0, &all, ChannelsGray, 0);
    const GQString name("IMG_0001.JPG"), date("2026-12-17"), comment("A very long comment that cannot fit the cell");
    QRect second;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(layout.BeginCell(nullptr));
        ASSERT_TRUE(layout.PrintImage(&black, &name, true, &date, false, &comment, true));
        second = QRect(layout.PictureLeft(), layout.PictureTop(), layout.PictureWidth(), layout.PictureHeight());
        ASSERT_TRUE(layout.NextCell(nullptr));
    }
    EXPECT_TRUE(layout.Finish(nullptr));
    page.painter.end();
    SaveScreenshot(page.surface, "layout-print-6-a-page");

    // The second cell is to the right of the first in the same row, so its left edge is one cell
    // and one gap further on and its top is still the grid's.
    const int cellLeft = layout.GridLeft() + layout.CellWidth() + layout.Gap();
    EXPECT_EQ(second.width(), layout.BoxWidth());
    EXPECT_EQ(second.height(), layout.BoxWidth() / 2);
    EXPECT_EQ(second.left(), cellLeft + (layout.CellWidth() - second.width()) / 2) << "centred across the cell";
    EXPECT_EQ(second.top(), layout.GridTop() + (layout.BoxWidth() - second.height()) / 2);
    // The page is white and the picture black, so 100 separates them clearly. The probes keep 2 to
    // 4 pixels away from the picture's edges, where rounding could decide the result.
    auto dark = [&](int x, int y) { return qGray(page.surface.pixel(x, y)) < 100; };
    // The second cell's picture: dark inside, light just outside.
    EXPECT_TRUE(dark(second.left() + 2, second.top() + 2));
    EXPECT_TRUE(dark(second.right() - 2, second.bottom() - 2));
    EXPECT_FALSE(dark(second.left() - 3, second.center().y()));
    EXPECT_FALSE(dark(second.center().x(), second.bottom() + 4));
    // Text under the square in the caption box, none beyond the cell's width.
    int inked = 0;
    const int top = layout.GridTop() + layout.CaptionTop();
    for (int y = top; y < top + layout.CaptionHeight(); ++y)
        for (int x = cellLeft; x < cellLeft + layout.CellWidth(); ++x)
            inked += dark(x, y);
    // The exact number of dark pixels depends on the font, so a low bound is enough to show that
    // text was drawn.
    EXPECT_GT(inked, 50);
}

TEST_F(LayoutPrintTest, PagesEndAfterTheirLastCellOrAtFinish)
{
    struct Case {
        int pictures, perPage, pages;
        bool finishEnds;
    };
    // With 7 pictures at 6 a page, the sixth NextCell ends page one and Finish ends the page
    // holding the seventh. With 6, NextCell has ended the page already and Finish adds nothing.
    // With none, no page is started at all, since that waits for the first BeginCell.
    const Case cases[] = {{7, 6, 2, true}, {6, 6, 1, false}, {12, 4, 3, false}, {1, 3, 1, true}, {0, 4, 0, false}};
    auto picture = MakePicture(ModeRGB, 30, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictures << " pictures, " << c.perPage << " a page");
        Page page(2550, 3300, 300);
        GQXLayoutPrint layout;
        ASSERT_TRUE(layout.Setup(&page.dc, int16_t(c.perPage), 8, 8));
        for (int i = 0; i < c.pictures; ++i) {
            ASSERT_TRUE(layout.BeginCell(nullptr));
            ASSERT_TRUE(layout.PrintImage(picture.get(), nullptr, false, nullptr, false, nullptr, false));
            ASSERT_TRUE(layout.NextCell(nullptr));
        }
        const int endedBefore = page.dc.ended;
        EXPECT_TRUE(layout.Finish(nullptr));
        EXPECT_EQ(page.dc.ended - endedBefore, c.finishEnds ? 1 : 0);
        EXPECT_EQ(page.dc.started, c.pages);
        EXPECT_EQ(page.dc.ended, c.pages);
        EXPECT_EQ(layout.PagesBegun(), c.pages);
    }
}

TEST_F(LayoutPrintTest, AFailedPageOrPictureIsReported)
{
    Page page(2550, 3300, 300);
    page.dc.failFrom = 2;
    GQXLayoutPrint layout;
    ASSERT_TRUE(layout.Setup(&page.dc, 3, 8, 8));
    auto picture = MakePicture(ModeRGB, 30, 20);
    // Cells may be passed over without a picture and still use up the page: the third NextCell
    // completes page one, so the next BeginCell has to ask for page two.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(layout.BeginCell(nullptr));
        ASSERT_TRUE(layout.NextCell(nullptr));
    }
    EXPECT_FALSE(layout.BeginCell(nullptr)) << "the second page cannot start";
    GQXMemoryImage empty;
    EXPECT_FALSE(layout.PrintImage(&empty, nullptr, false, nullptr, false, nullptr, false));
    EXPECT_FALSE(layout.PrintImage(nullptr, nullptr, false, nullptr, false, nullptr, false));
}
