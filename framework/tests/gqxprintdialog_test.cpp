/*
 * Drives the print dialog with scripted answers in place of a user and checks what it leaves
 * behind: a printer context, the page numbers, the picture's size in inches and the layout
 * options. Answers are queued before Run, which uses them up when it shows the dialog. A confirmed
 * run creates the context and stores the options; a cancelled one does neither.
 */
#include "gqxprintdc.h"
#include "gqxprintdialog.h"
#include "printoptionspage.h"

#include "platform/docview/application.h"
#include "platform/testing/scriptedprintdialog.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

namespace {

struct PrintDialogTest : testing::Test {
    // The application is given argc and argv by reference and pointer, so they are members
    // declared before it. The name is a writable array because argv holds plain char pointers.
    int argc = 1;
    char name[8] = "print";
    char* argv[2] = {name, nullptr};
    platform::Application app{argc, argv};
    zvtest::ScriptedPrintDialog answers;
    std::string pdf = zvtest::TestHome() + "out.pdf";

    void SetUp() override
    {
        app.SetAppName("PrintTest");
        app.SetRegistryKey("Zentova");
    }
};

} // namespace

TEST_F(PrintDialogTest, OnlyAConfirmedDialogMakesAPrinterContext)
{
    GQXPrintDialog dialog;
    double w = -1, h = -1;
    dialog.SetImageSize(1600, 1200, 200);
    EXPECT_FALSE(dialog.GetImageSizeInches(w, h)) << "no printer yet";

    answers.Cancel();
    EXPECT_FALSE(dialog.Run(1, 1));
    EXPECT_EQ(dialog.GetPrintDC(), nullptr);
    EXPECT_FALSE(dialog.GetImageSizeInches(w, h));

    answers.PrintTo(pdf);
    ASSERT_TRUE(dialog.Run(5, 1));
    // The page numbers are kept as passed, even with the first above the last; they are not
    // swapped or clamped.
    EXPECT_EQ(dialog.FirstPage(), 5);
    EXPECT_EQ(dialog.LastPage(), 1);
    // There is one entry for each dialog shown, the cancelled one included.
    EXPECT_EQ(answers.copies, (std::vector<int>{1, 1}));
    EXPECT_EQ(answers.pages, (std::vector<int>{1, 1})) << "the Layout page goes with the dialog";
    ASSERT_NE(dialog.GetPrintDC(), nullptr);
    EXPECT_EQ(dialog.GetPrintDC()->GetResolution(), 300);
    EXPECT_EQ(dialog.GetPrintDC()->GetWidth(), 2550) << "Letter, the whole page";
    EXPECT_EQ(dialog.GetPrintDC()->GetHeight(), 3300);
    ASSERT_TRUE(dialog.GetImageSizeInches(w, h));
    // The size was set before any printer existed and is kept until now: 1600 / 200 is 8 inches
    // and 1200 / 200 is 6.
    EXPECT_DOUBLE_EQ(w, 8.0);
    EXPECT_DOUBLE_EQ(h, 6.0);
}

TEST_F(PrintDialogTest, SizesInInchesTakeSeventyTwoDotsWithoutAResolution)
{
    answers.PrintTo(pdf);
    GQXPrintDialog dialog;
    ASSERT_TRUE(dialog.Run(1, 1));
    struct Case {
        int16_t w, h, dpi;
        double inchesWide, inchesHigh;
    };
    // A resolution of zero or below counts as 72: 144 / 72 is 2 inches, and with -3 a width of 720
    // gives 10. A height of 0 gives a ratio of 0 instead of a division by zero.
    const Case cases[] = {
        {1600, 1200, 200, 8.0, 6.0}, {144, 72, 0, 2.0, 1.0}, {720, 360, -3, 10.0, 5.0}, {300, 0, 300, 1.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.dpi);
        dialog.SetImageSize(c.w, c.h, c.dpi);
        double w = 0, h = 0;
        ASSERT_TRUE(dialog.GetImageSizeInches(w, h));
        EXPECT_DOUBLE_EQ(w, c.inchesWide);
        EXPECT_DOUBLE_EQ(h, c.inchesHigh);
        EXPECT_DOUBLE_EQ(dialog.ImageRatio(), c.inchesHigh != 0 ? c.inchesWide / c.inchesHigh : 0.0);
    }
}

TEST_F(PrintDialogTest, TheLayoutPageChoiceIsKeptForTheNextPrint)
{
    {
        GQXPrintDialog first;
        EXPECT_EQ(first.Options().layout, PrintOptions::kOnePerPage) << "the default";
        EXPECT_EQ(first.Options().fileNameLine, 1);
        zvtest::ScriptedPrintDialog::Answer answer;
        answer.pdf = pdf;
        // Runs while the dialog is up, with its extra pages in the list. QList::value gives a null
        // pointer for a missing page, which the assertion then catches.
        answer.options = [](const QList<QWidget*>& pages) {
            auto* page = dynamic_cast<PrintOptionsPage*>(pages.value(0));
            ASSERT_NE(page, nullptr);
            EXPECT_FALSE(page->PerPageBox()->isEnabled()) << "pictures per page belong to the layout printer";
            // Choosing the layout printer switches the boxes at once: pictures per page opens and
            // density closes.
            page->LayoutBox()->setCurrentIndex(2);
            EXPECT_TRUE(page->PerPageBox()->isEnabled());
            EXPECT_FALSE(page->DensityBox()->isEnabled());
            page->PerPageBox()->setCurrentIndex(1);
            page->CommentBox()->setChecked(true);
            page->FileNameBox()->setChecked(false);
        };
        answers.Push(answer);
        ASSERT_TRUE(first.Run(1, 1));
        EXPECT_EQ(first.Options().layout, PrintOptions::kLayoutPrint);
        EXPECT_EQ(first.Options().picturesPerPage, 4);
    }
    GQXPrintDialog second;
    // The stored choice is read when the dialog object is built, so it is there before any Run.
    EXPECT_EQ(second.Options().layout, PrintOptions::kLayoutPrint);
    EXPECT_EQ(second.Options().picturesPerPage, 4);
    EXPECT_EQ(second.Options().commentLine, 1);
    EXPECT_EQ(second.Options().fileNameLine, 0);

    // A cancelled dialog stores nothing.
    zvtest::ScriptedPrintDialog::Answer cancel;
    cancel.ok = false;
    cancel.options = [](const QList<QWidget*>& pages) {
        dynamic_cast<PrintOptionsPage*>(pages.value(0))->LayoutBox()->setCurrentIndex(0);
    };
    answers.Push(cancel);
    EXPECT_FALSE(second.Run(1, 1));
    // A third dialog object reads the store afresh, which shows that the cancelled choice of index
    // 0 did not reach it.
    EXPECT_EQ(GQXPrintDialog().Options().layout, PrintOptions::kLayoutPrint);
}
