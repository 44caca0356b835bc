#include "gqximageview.h"

#include "editorviewtesting.h"

#include "framework/tests/pdftesting.h"
#include "platform/testing/scriptedprintdialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace editortest;

namespace {

using ImageViewPrintTest = ViewTest;

// The bounding box of what is not white on a rendered page.
QRect Printed(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A letter page (8.5 x 11 inches) printed at 300 dpi, read back at 30 dpi (255 x 330).
TEST_F(ImageViewPrintTest, APictureIsPrintedAtItsOwnSizeOrScaledToThePageAndCentred)
{
    struct Case {
        int w, h, dpi;
        QRect at30;      // where it lands on the page rendered at 30 dpi
        int ppi;         // the picture's resolution in the PDF
    };
    const Case cases[] = {
        {150, 100, 72, QRect(96, 144, 63, 42), 72},      // 2.08 x 1.39 inches: its own size
        {1200, 800, 100, QRect(0, 80, 255, 170), 141},    // 12 x 8 inches: scaled to the page's width
        {300, 1500, 100, QRect(94, 0, 66, 330), 136},    // 3 x 15 inches: scaled to its height
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        auto picture = Gradient(c.w, c.h);
        picture->SetResolution(uint16_t(c.dpi));
        Show(std::move(picture), 200, 150);
        const std::string pdf = folder.filePath(QString("print-%1.pdf").arg(c.w)).toStdString();
        zvtest::ScriptedPrintDialog answers;
        answers.PrintTo(pdf);
        ASSERT_TRUE(view->RouteCommand(GQXImageView::kCmdFilePrint));
        ASSERT_EQ(pdftest::PageCount(pdf), 1) << c.w;
        const auto images = pdftest::ImagesOf(pdf);
        ASSERT_EQ(images.size(), 1u) << c.w;
        // The picture's own pixels (the printer context places them at a whole dpi, a pixel or two may go).
        EXPECT_LE(std::abs(std::stoi(images[0][3]) - c.w), 2) << images[0][3];
        EXPECT_LE(std::abs(std::stoi(images[0][4]) - c.h), 5) << images[0][4];
        EXPECT_LE(std::abs(std::stoi(images[0][12]) - c.ppi), 1) << c.w;
        const QRect box = Printed(pdftest::RenderPage(pdf, 1, 30, pdf + "-page"));
        EXPECT_LE(std::abs(box.left() - c.at30.left()), 1) << c.w << ": " << box.x() << "," << box.y();
        EXPECT_LE(std::abs(box.top() - c.at30.top()), 1) << c.w << ": " << box.x() << "," << box.y();
        EXPECT_LE(std::abs(box.width() - c.at30.width()), 2) << c.w << ": " << box.width();
        EXPECT_LE(std::abs(box.height() - c.at30.height()), 2) << c.w << ": " << box.height();
        host.reset();
    }
}

TEST_F(ImageViewPrintTest, ACancelledDialogPrintsNothingAndChangesNothing)
{
    Show(Gradient(40, 30), 100, 80);
    const bool modified = doc->IsModified();
    QTemporaryDir folder;
    zvtest::ScriptedPrintDialog answers;
    answers.Cancel();
    ASSERT_TRUE(view->RouteCommand(GQXImageView::kCmdFilePrint));
    EXPECT_EQ(answers.copies.size(), 1u) << "the dialog was asked";
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_EQ(doc->IsModified(), modified);
    EXPECT_FALSE(doc->CanUndo());
}

} // namespace
