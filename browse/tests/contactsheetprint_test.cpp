/*
 * Prints a contact sheet to a PDF and checks the outcome by page count, stored picture widths,
 * resolution and rendered pixels. A test fills the folder, shows the sheet, sets the options and
 * calls PrintTo, which scripts the system dialog's answer and then sends the print command through
 * the grid. The shell's hook builds the print dialog and copies the fixture's options into it at
 * that moment, so they have to be set before printing.
 */
#include "contactsheetprint.h"
#include "sheettesting.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/print/gqxprintdialog.h"
#include "framework/progress/gqxapplicationuicontext.h"
#include "framework/tests/pdftesting.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "platform/docview/commandupdate.h"
#include "platform/testing/scriptedprintdialog.h"

#include <QFile>
#include <QProcess>

using browsetest::SheetTest;

namespace {

// The program's UI context; the user presses Cancel once cancelAfter
// pictures are printed (the progress says "Printing" after each).
struct PrintingContext : GQXApplicationUIContext {
    // Zero never cancels: printed is counted up before the comparison, so it is at least 1 by
    // then.
    int cancelAfter = 0;
    int printed = 0;
    bool cancelled = false;
    void SetText(int level, const char* text) override
    {
        // The && keeps other texts from being counted. Once raised, the flag stays up, so a test
        // that prints again must clear cancelled and printed itself.
        if (std::string(text) == "Printing" && ++printed == cancelAfter)
            cancelled = true;
        GQXApplicationUIContext::SetText(level, text);
    }
    bool IsCancelled() override { return cancelled || GQXApplicationUIContext::IsCancelled(); }
};

// A JPEG document file whose pictures come without a resolution.
struct NoResolutionJpeg : GQXJPEGImageDocFile {
    explicit NoResolutionJpeg(const std::string& path)
    {
        SetFormatId(FileTypeJPEG);
        GQXDiskFile file{GQPathString(path.c_str())};
        SetFile(&file);
    }
    // The base class reads first and the resolution is zeroed afterwards, so whatever the read
    // stored is overwritten. The result code is passed on unchanged.
    int ReadImage(GQXImage* target, GQXUIContext* context) override
    {
        const int rc = GQXJPEGImageDocFile::ReadImage(target, context);
        target->SetResolution(0);
        return rc;
    }
};

struct SheetPrintTest : SheetTest {
    PrintingContext context;
    zvtest::ScriptedPrintDialog answers;
    PrintOptions options;
    std::string pdf = zvtest::TestHome() + "sheet.pdf";
    int dialogs = 0;

    SheetPrintTest()
    {
        shell.printer = true;
        shell.makePrintDialog = [this] {
            ++dialogs;
            auto* dialog = new GQXPrintDialog;
            dialog->Options() = options;
            return dialog;
        };
    }
    // File Print through the sheet's command route.
    void Print() { grid->RouteCommand(ContactSheetPrint::kCmdFilePrint); }
    void PrintTo(QPageLayout::Orientation orientation = QPageLayout::Portrait, int dpi = 300)
    {
        // Without this, a file left by an earlier PrintTo could pass for the result of a print
        // that wrote nothing.
        QFile::remove(QString::fromStdString(pdf));
        answers.PrintTo(pdf, dpi, QPageSize::Letter, orientation);
        Print();
    }
    // The widths of the pictures on the pages, in page order.
    std::vector<int> PrintedWidths()
    {
        std::vector<int> widths;
        // Each entry is a row of text columns. Column 3 is the width in pixels as stored in the
        // PDF, not the size on paper; columns 12 and 13 hold the pixels per inch.
        for (const auto& image : pdftest::ImagesOf(pdf))
            widths.push_back(std::stoi(image[3]));
        return widths;
    }
    // A JPEG of w x h whose header says dpi dots per inch.
    std::string PictureAt(const std::string& name, int w, int h, int dpi)
    {
        std::string path = Picture(name, w, h);
        std::string bytes = zvtest::ReadFile(path);
        // The explicit length 5 takes the zero byte after JFIF into the comparison. The offsets
        // below hold only if this segment comes first in the file.
        EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
        bytes[13] = 1;
        // Byte 13 set to 1 makes the unit dots per inch. Each density is two bytes, high byte
        // first: 200 becomes 0 and 200.
        bytes[14] = char(dpi >> 8), bytes[15] = char(dpi & 0xFF);
        bytes[16] = char(dpi >> 8), bytes[17] = char(dpi & 0xFF);
        EXPECT_TRUE(zvtest::WriteFile(path, bytes));
        return path;
    }
    void Shot(int page, const char* name)
    {
        QImage rendered = pdftest::RenderPage(pdf, page, 40, zvtest::TestHome() + name);
        ASSERT_FALSE(rendered.isNull());
        rendered.save(QString::fromStdString(std::string(ZV_SCREENSHOT_DIR) + "/" + name + ".png"));
    }
};

bool PrintEnabled(GQXContactSheet& view)
{
    platform::CommandUpdate update(ContactSheetPrint::kCmdFilePrint);
    update.DoUpdate(view);
    return update.IsEnabled();
}

} // namespace

TEST_F(SheetPrintTest, TheSelectionPrintsInItsOrderElseEveryPictureInDisplayOrder)
{
    Picture("p000.jpg", 64, 48);
    Picture("p001.jpg", 80, 48);
    Picture("p002.jpg", 96, 48);
    Show(460, 400);
    PrintTo();
    EXPECT_EQ(pdftest::PageCount(pdf), 3);
    EXPECT_EQ(PrintedWidths(), (std::vector<int>{64, 80, 96}));

    // Item 2 is selected before item 0, so the pages must come out as 96, 64, although Selected()
    // lists the same items as 0, 2.
    document->Select(document->GetItem(2));
    document->AddToSelection(document->GetItem(0));
    PrintTo();
    EXPECT_EQ(PrintedWidths(), (std::vector<int>{96, 64}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2})) << "printing leaves the selection alone";
    EXPECT_EQ(answers.copies, (std::vector<int>{1, 1}));
}

TEST_F(SheetPrintTest, FilePrintNeedsPicturesAPrinterADialogAndTheUsersOk)
{
    Show(460, 400);
    EXPECT_FALSE(PrintEnabled(*grid)) << "an empty sheet";
    Pictures(2);
    document->Open(folder.c_str(), false);
    EXPECT_TRUE(PrintEnabled(*grid));
    shell.printer = false;
    EXPECT_FALSE(PrintEnabled(*grid)) << "no printer";

    // The printer flag is still false, yet the command reaches the dialog when it is sent
    // directly; the checks above see the flag only in the enabled state.
    answers.Cancel();
    Print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf))) << "cancelled";
    shell.makePrintDialog = nullptr;
    PrintTo();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf))) << "no print dialog";
    // The one entry comes from the cancelled print, so the second print never got as far as the
    // system dialog.
    EXPECT_EQ(answers.copies.size(), 1u) << "and no system dialog either";
}

TEST_F(SheetPrintTest, OnePicturePrintsAtItsPrintedSizeOrShrunkToThePage)
{
    struct Case {
        const char* what;
        int w, h, dpi;
        // The width stored in the PDF and its pixels per inch on paper: 1600 over 8 inches make
        // 200, 2550 over 8.5 make 300. The height is halved as well, from 10 to 5 inches.
        int printedWidth, ppi;
    };
    // Letter at 300 dpi is 2550 x 3300 pixels: 8 x 6 inches fit; 17 x 10 shrink to 8.5 across,
    // where the printer takes 2550 of the 3400 pixels.
    const Case cases[] = {{"fits", 1600, 1200, 200, 1600, 200}, {"too wide", 3400, 2000, 200, 2550, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pictures of the previous case would otherwise still be in the folder and show up on the
        // sheet.
        std::system(("rm -rf '" + folder + "'").c_str());
        PictureAt("one.jpg", c.w, c.h, c.dpi);
        Picture("two.jpg", 64, 48);
        Show(460, 400);
        document->Select(document->GetItem(0));
        PrintTo();
        auto images = pdftest::ImagesOf(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0][3], std::to_string(c.printedWidth));
        EXPECT_EQ(images[0][12], std::to_string(c.ppi)) << "x-ppi";
        EXPECT_EQ(images[0][13], std::to_string(c.ppi)) << "y-ppi: the shape is kept";
        Shot(1, c.w == 1600 ? "print-one-per-page" : "print-one-per-page-shrunk");
    }
}

TEST_F(SheetPrintTest, APictureWithoutAResolutionPrintsAtSeventyTwoDotsPerInch)
{
    Picture("a.jpg", 144, 72);
    Show(460, 400);
    // The same file a second time, now read without a resolution. It comes after the first item,
    // hence images[1]; at 72 per inch its 144 pixels are 2 inches wide.
    document->AddItem(new NoResolutionJpeg(folder + "a.jpg"));
    PrintTo();
    auto images = pdftest::ImagesOf(pdf);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1][12], "72");
    EXPECT_EQ(images[1][13], "72");
}

TEST_F(SheetPrintTest, GridsOnLetterHaveThreeByFourOrFiveBySixCells)
{
    options.layout = PrintOptions::kGrid;
    struct Case {
        int density, pictures, pages;
    };
    // Each density is tried with a full page and with one picture more: 12 fill 3 by 4 cells and
    // the 13th starts page two, likewise 30 and 31.
    const Case cases[] = {{0, 12, 1}, {0, 13, 2}, {7, 30, 1}, {7, 31, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "density " << c.density << ", " << c.pictures << " pictures");
        std::system(("rm -rf '" + folder + "'").c_str());
        Pictures(c.pictures, 60, 40);
        Show(460, 400);
        options.density = c.density;
        PrintTo();
        EXPECT_EQ(pdftest::PageCount(pdf), c.pages);
        EXPECT_EQ(PrintedWidths().size(), std::size_t(c.pictures));
        if (c.pictures == 31)
            Shot(1, "print-grid");
    }
}

TEST_F(SheetPrintTest, ItemsThatAreNotPicturesAreSkippedOrLeaveAnEmptyCell)
{
    Pictures(3, 60, 40);
    Show(460, 400);
    // Sorted by name, the item that is no picture comes second.
    document->AddItem(new browsetest::StubItem("p000x.txt", 10));
    ASSERT_EQ(document->ItemCount(), 4);
    struct Case {
        int32_t layout;
        int16_t perPage;
        int pages;
    };
    // Four items, three of them pictures. At three a page, a cell kept for the text file would
    // push the last picture onto a second page, so one page proves the skip. The grid gives one
    // page either way, so its cells are examined below; it must stay last, since the PDF rendered
    // there is that of the last case.
    const Case cases[] = {{PrintOptions::kOnePerPage, 6, 3}, {PrintOptions::kLayoutPrint, 3, 1},
                          {PrintOptions::kGrid, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout);
        options.layout = c.layout;
        options.picturesPerPage = c.perPage;
        PrintTo();
        EXPECT_EQ(pdftest::PageCount(pdf), c.pages);
        EXPECT_EQ(PrintedWidths().size(), 3u);
    }
    // The grid's second cell stays empty: at 30 dpi, three columns of cells 3 across.
    QImage page = pdftest::RenderPage(pdf, 1, 30, zvtest::TestHome() + "grid", true);
    ASSERT_FALSE(page.isNull());
    auto inked = [&](int column) {
        // Cells of 2.0833 in with quarter-inch gaps, the block centred: count dark pixels in the column's cell row.
        const int cell = int(2.5 * 30 * 0.8333), gap = int(0.25 * 30);
        const int blockWidth = 3 * cell + 2 * gap;
        // At 30 dpi the page is 255 pixels wide, a cell 62, a gap 7 and the block 200, so the
        // columns start at 27, 96 and 165.
        const int x0 = (page.width() - blockWidth) / 2 + column * (cell + gap);
        int n = 0;
        for (int y = 0; y < page.height() / 4; ++y)
            for (int x = x0 + 2; x < x0 + cell - 2; ++x)
                n += qGray(page.pixel(x, y)) < 200;
        return n;
    };
    EXPECT_GT(inked(0), 20);
    EXPECT_EQ(inked(1), 0) << "the item that is no picture";
    EXPECT_GT(inked(2), 20);
}

TEST_F(SheetPrintTest, CancellingAfterTheSecondOfFiveKeepsTwoPages)
{
    Pictures(5, 60, 40);
    Show(460, 400);
    context.cancelAfter = 2;
    PrintTo();
    EXPECT_EQ(pdftest::PageCount(pdf), 2) << "a cancel ends the document normally";
    EXPECT_EQ(PrintedWidths().size(), 2u);

    // Cancel pressed while the third picture is read: the pages before it remain.
    context.cancelled = false;
    context.printed = 0;
    context.cancelAfter = 0;
    options.layout = PrintOptions::kLayoutPrint;
    options.picturesPerPage = 4;
    struct CancelDuringRead : NoResolutionJpeg {
        PrintingContext& context;
        CancelDuringRead(const std::string& path, PrintingContext& context) : NoResolutionJpeg(path), context(context) {}
        int ReadImage(GQXImage* target, GQXUIContext* ui) override
        {
            context.cancelled = true;
            return NoResolutionJpeg::ReadImage(target, ui);
        }
    };
    // That makes six items at four a page: p000 to p003 fill the first page, p004 opens the
    // second, and the cancel falls into the sixth read. The page already begun is kept.
    document->AddItem(new CancelDuringRead(folder + "p004.jpg", context)); // sorts after p004.jpg
    PrintTo();
    EXPECT_EQ(pdftest::PageCount(pdf), 2) << "four on the first page, the fifth on the second";
    EXPECT_EQ(PrintedWidths().size(), 5u);
}

TEST_F(SheetPrintTest, ThreeFourOrSixAPageEitherWay)
{
    options.layout = PrintOptions::kLayoutPrint;
    options.fileNameLine = options.dateLine = options.commentLine = 1;
    struct Case {
        int16_t perPage;
        QPageLayout::Orientation orientation;
        int pictures, pages;
    };
    // Pages are pictures divided by perPage, rounded up: 7 by 6 gives 2, 4 by 4 gives 1, 7 by 3
    // gives 3. Turning the paper does not change that.
    const Case cases[] = {{6, QPageLayout::Portrait, 7, 2},  {6, QPageLayout::Landscape, 12, 2},
                          {4, QPageLayout::Portrait, 5, 2},  {4, QPageLayout::Landscape, 4, 1},
                          {3, QPageLayout::Portrait, 3, 1},  {3, QPageLayout::Landscape, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perPage << " a page, " << c.pictures << " pictures");
        std::system(("rm -rf '" + folder + "'").c_str());
        Pictures(c.pictures, 60, 40);
        Show(460, 400);
        options.picturesPerPage = c.perPage;
        PrintTo(c.orientation);
        EXPECT_EQ(pdftest::PageCount(pdf), c.pages);
        EXPECT_EQ(PrintedWidths().size(), std::size_t(c.pictures));
        if (c.perPage == 6 && c.pictures == 7)
            Shot(1, "print-6-a-page");
        if (c.perPage == 4 && c.pictures == 4)
            Shot(1, "print-4-a-page-landscape");
    }
}

TEST_F(SheetPrintTest, PicturesPrintedSmallKeepAtLeastAsManyPixelsAsThePageShows)
{
    // One colour, so that the rendered page shows where the picture lies.
    jpegtest::Pixels blue {1600, 1200, 3, {}};
    for (int i = 0; i < 1600 * 1200; ++i)
        blue.bytes.insert(blue.bytes.end(), {40, 80, 160});
    const std::string path = Picture("p000.jpg"); // the folder
    ASSERT_TRUE(zvtest::WriteFile(path, zvtest::ReadFile(jpegtest::Cjpeg("blue.jpg", blue, {}))));
    options.fileNameLine = 0;
    struct Case {
        int layout, perPage;
    };
    // 6 a page and the grid print it far smaller than 1600 pixels at 150 dpi: decoded reduced.
    for (const Case c : {Case{PrintOptions::kLayoutPrint, 6}, Case{PrintOptions::kLayoutPrint, 3}, Case{PrintOptions::kGrid, 6}}) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", " << c.perPage << " a page");
        options.layout = c.layout;
        options.picturesPerPage = int16_t(c.perPage);
        Show(460, 400);
        // Printed and rendered at the same 150 dpi, so a pixel of the rendered page matches one of
        // the printer's.
        PrintTo(QPageLayout::Portrait, 150);
        const std::vector<int> widths = PrintedWidths();
        ASSERT_EQ(widths.size(), 1u);
        const QImage page = pdftest::RenderPage(pdf, 1, 150, zvtest::TestHome() + "small");
        ASSERT_FALSE(page.isNull());
        // The start values are crossed: if no blue pixel is found, right stays below left and
        // ASSERT_GE fails.
        int left = page.width(), right = -1;
        // The colour 40, 80, 160 passes both limits, while white paper fails on red and black text
        // on blue.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (QColor(page.pixel(x, y)).blue() > 120 && QColor(page.pixel(x, y)).red() < 90) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        EXPECT_LT(right - left + 1, 1000);
        // right - left is one less than the pixels shown, which allows for rounding at the edges:
        // 400 shown need at least 399 stored.
        EXPECT_GE(widths[0], right - left) << "the page shows " << right - left + 1 << " pixels of it";
    }
}

TEST_F(SheetPrintTest, APictureThatCannotBeReadAbortsTheDocument)
{
    Pictures(3, 60, 40);
    // The damaged picture is the second of three. Pages printed before a cancel are kept, but a
    // failed read discards the whole document.
    ASSERT_TRUE(zvtest::WriteFile(folder + "p001.jpg", browsetest::Undecodable(zvtest::ReadFile(folder + "p001.jpg"))));
    Show(460, 400);
    PrintTo();
    // The printer threw the job away: no readable document is left.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    // The exit code counts only once the program has run. Were pdfinfo missing, this check would
    // fail instead of letting the test pass.
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_NE(info.exitCode(), 0) << info.readAllStandardOutput().toStdString();
}
