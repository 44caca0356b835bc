/*
 * Drives the price, print rule and item detail dialogs as a user would and checks their controls
 * and results. Controls are found by number, and a test usually shows the dialog, compares texts
 * and visibility, saves a picture of it and then ends it by key, click or OnOK. For a modal run
 * the answer is queued before DoModal, which does not return until the dialog closes.
 */
#include "dialogcontrols.h"
#include "quelvaritemdetaildlg.h"
#include "quelvarpricedlg.h"
#include "quelvarprintruledlg.h"

#include "app/orders/gqxquelvarconfig.h"
#include "browse/tests/browsefixtures.h"
#include "framework/widgets/gqximagepreview.h"
#include "imagefiles/filetyperegistry.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/scriptedmessages.h"
#include "resources/quelvarstrings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class OrderDialogs : public ::testing::Test {
protected:
    // Picture needs the registered types to recognise a file, so they are set up before any test
    // body runs.
    OrderDialogs() { browsetest::RegisterPictureTypes(); }

    static void Screenshot(QWidget* dialog, const char* name)
    {
        QApplication::processEvents();
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        EXPECT_TRUE(dialog->grab().save(QString(ZV_SCREENSHOT_DIR) + "/" + name));
    }
    // A missing label yields "(none)", so the comparison fails with a readable text instead of
    // following a null pointer.
    static QString Text(QWidget* dialog, int id)
    {
        auto* label = FindControl<QLabel>(dialog, id);
        return label ? label->text() : QStringLiteral("(none)");
    }
    // Asks whether the control would be seen if the dialog were, so the answer depends on the
    // control's own hiding and not on the dialog being on screen.
    static bool Shown(QWidget* dialog, int id)
    {
        QWidget* w = FindControl<QWidget>(dialog, id);
        return w && w->isVisibleTo(dialog);
    }
    // The caller owns the result and passes raw pointers to the dialogs, so it must outlive them.
    // Null means that no document could be created for the file.
    std::unique_ptr<GQXDocumentFile> Picture(const std::string& path)
    {
        GQXDiskFile file {GQPathString(path.c_str())};
        return CreateDocumentFile(&file, FileTypePictureMask, true, true);
    }

    // Declared before app, which keeps references to argc and argv.
    int argc = 1;
    char name[16] = "order_dialogs";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    browsetest::QuelvarStrings strings;
    GQXQuelvarConfig config;
};

TEST_F(OrderDialogs, PriceConfirmation)
{
    struct Case {
        std::array<uint32_t, 4> q;
        const char* state;
        bool promotion;
        const char* subtotal;
        const char* shipping;
        const char* tax; // null: no tax line
        const char* total;
        bool minimum;
        const char* shot;
    };
    // Two prints at $0.35 come to $0.70, but the subtotal is raised to $3.00 and the minimum
    // notice appears. With shipping that is $4.75, and the $0.42 tax makes $5.17. An order of
    // nothing has neither minimum nor shipping, and a promotion replaces the total with a text.
    const Case cases[] = {
        {{2, 0, 0, 0}, "", false, "$3.00", "$1.75", nullptr, "$4.75", true, "price-minimum.png"},
        {{2, 0, 0, 0}, "wa", false, "$3.00", "$1.75", "$0.42", "$5.17", true, "price-tax.png"},
        {{2, 3, 1, 1}, "", true, "$6.03", "$1.75", nullptr, "FREE PROMOTIONAL OFFER", false, "price-promotion.png"},
        {{0, 0, 0, 0}, "", false, "$0.00", "$0.00", nullptr, "$0.00", false, "price-archive.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        config.billState = c.state;
        config.shippingMethod = 0;
        QuelvarPriceDlg dialog(nullptr, c.q, config, c.promotion);
        dialog.show();
        EXPECT_EQ(Text(&dialog, 1820), QString::number(c.q[0]));
        EXPECT_EQ(Text(&dialog, 1828), QString::asprintf("$%.02f", c.q[0] * 0.35));
        EXPECT_EQ(Text(&dialog, 2109), c.subtotal);
        EXPECT_EQ(Text(&dialog, 2110), c.shipping);
        // The amount and its companion control appear and disappear together. When they are hidden
        // their text is not compared.
        EXPECT_EQ(Shown(&dialog, 2111), c.tax != nullptr);
        EXPECT_EQ(Shown(&dialog, 2113), c.tax != nullptr);
        if (c.tax) {
            EXPECT_EQ(Text(&dialog, 2111), c.tax);
        }
        EXPECT_EQ(Text(&dialog, 2112), c.total);
        EXPECT_EQ(Shown(&dialog, 2123), c.minimum);
        EXPECT_EQ(Shown(&dialog, 2124), c.minimum);
        Screenshot(&dialog, c.shot);
    }
    QuelvarPriceDlg dialog(nullptr, {1, 0, 0, 0}, config, false);
    // Escape must give the standard Rejected here, unlike the print rule dialog, which has its own
    // code for it.
    zvtest::AnswerNextModal<QuelvarPriceDlg>([](QuelvarPriceDlg* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
}

TEST_F(OrderDialogs, PrintRuleForms)
{
    std::string path = browsetest::WriteJpeg(zvtest::TestHome() + "p/a.jpg", 400, 300);
    auto item = Picture(path);
    ASSERT_TRUE(item);
    {
        // Mode 0 offers all three answers. The same object is run modally twice below, so a result
        // from the first run must not carry over into the second.
        QuelvarPrintRuleDlg full(0, item.get(), QStringLiteral("Quelvar is unable to produce a quality 4\" X 6\" print."));
        full.show();
        EXPECT_TRUE(Shown(&full, 2144));
        EXPECT_FALSE(full.Preview().isNull());
        Screenshot(&full, "printrule-full.png");
        full.hide(); // shown again as a modal dialog
        zvtest::AnswerNextModal<QuelvarPrintRuleDlg>(
            [](QuelvarPrintRuleDlg* d) { QTest::mouseClick(FindControl<QPushButton>(d, 2144), Qt::LeftButton); });
        EXPECT_EQ(full.DoModal(), QuelvarPrintRuleDlg::kPrintAnyway);
        zvtest::AnswerNextModal<QuelvarPrintRuleDlg>(
            [](QuelvarPrintRuleDlg* d) { QTest::mouseClick(FindControl<QPushButton>(d, 1), Qt::LeftButton); });
        EXPECT_EQ(full.DoModal(), QuelvarPrintRuleDlg::kRemove);
    }
    QuelvarPrintRuleDlg depth(1, item.get(), QStringLiteral("The image chosen for printing or archiving (a.jpg) has a "
                                                            "color depth of less than 256 colors."));
    depth.show();
    EXPECT_FALSE(Shown(&depth, 2144));
    Screenshot(&depth, "printrule-depth.png");
    depth.hide();
    // Escape reaches the reject() override, so the result is 2 and not QDialog::Rejected, which is
    // 0.
    zvtest::AnswerNextModal<QuelvarPrintRuleDlg>([](QuelvarPrintRuleDlg* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(depth.DoModal(), QuelvarPrintRuleDlg::kCancelOrder);
}

TEST_F(OrderDialogs, ItemDetailOfOnePicture)
{
    std::string path = browsetest::WriteJpeg(zvtest::TestHome() + "p/big.jpg", 1600, 1200);
    auto item = Picture(path);
    ASSERT_TRUE(item);
    QuelvarItemDetailDlg dialog(nullptr, {item.get()}, false);
    OrderListRecord record;
    // Stands for a picture without a crop yet. The dialog then chooses one itself, as the values
    // read back at the end show.
    record.crop = {-1, -1, -1, -1};
    record.quantities = {1, 0, 2, 0};
    dialog.SetRecord(record);
    dialog.show();
    // 1600 by 1200 is scaled by 300 / 1600 = 0.1875 to 300 by 225. The frame keeps the full width
    // but takes the 3:2 shape of the print, hence 200 high.
    EXPECT_TRUE(dialog.PreviewRect().Equals({0, 0, 300, 225}));
    EXPECT_TRUE(dialog.Preview()->FrameRect().Equals({0, 0, 300, 200}));
    EXPECT_EQ(Text(&dialog, 2087), "big.jpg");
    EXPECT_FALSE(Shown(&dialog, 2116));
    Screenshot(&dialog, "itemdetail-one.png");

    auto* edit = FindControl<QLineEdit>(&dialog, 1821);
    ASSERT_TRUE(edit);
    edit->selectAll();
    // The field takes two characters, so the third one typed is dropped.
    QTest::keyClicks(edit, "100");
    EXPECT_EQ(edit->text(), "10");
    // Created before OnOK so that the range message is recorded. An empty quantity is refused and
    // the dialog stays open for correction.
    zvtest::ScriptedMessages messages;
    edit->clear();
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, quelvarstrings::kIntegerRange);

    QTest::keyClicks(edit, "7");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    OrderListRecord out;
    dialog.GetRecord(&out, false);
    // Control 1821 holds the second quantity; the others come back unchanged.
    EXPECT_EQ(out.quantities, (std::array<uint32_t, 4> {1, 7, 2, 0}));
    // The frame's height is carried back to picture pixels: 200 / 0.1875 = 1066.67, rounded to
    // 1067.
    EXPECT_TRUE(out.crop.Equals({0, 0, 1600, 1067}));
    EXPECT_TRUE(out.frame.Equals({0, 0, 300, 200}));
}

TEST_F(OrderDialogs, ItemDetailOfSeveralPicturesChangesQuantitiesOnly)
{
    auto a = Picture(browsetest::WriteJpeg(zvtest::TestHome() + "p/a.jpg", 400, 300));
    auto b = Picture(browsetest::WriteJpeg(zvtest::TestHome() + "p/b.jpg", 300, 400));
    QuelvarItemDetailDlg dialog(nullptr, {a.get(), b.get()}, false);
    OrderListRecord record;
    record.quantities = {0, 1, 0, 0};
    dialog.SetRecord(record);
    dialog.show();
    EXPECT_TRUE(Shown(&dialog, 2116));
    EXPECT_TRUE(Shown(&dialog, 2117));
    EXPECT_FALSE(Shown(&dialog, 2069));
    Screenshot(&dialog, "itemdetail-several.png");
    auto* edit = FindControl<QLineEdit>(&dialog, 1823);
    QTest::keyClicks(edit, "3");
    // Sets the text to exactly "3", whatever the field held before the key was typed.
    edit->setText("3");
    dialog.OnOK();
    OrderListRecord out;
    // Recognisable values that must survive, because with several pictures GetRecord writes the
    // quantities and leaves crop and frame alone.
    out.crop = {1, 2, 3, 4};
    out.frame = {5, 6, 7, 8};
    dialog.GetRecord(&out, true);
    EXPECT_EQ(out.quantities, (std::array<uint32_t, 4> {0, 1, 0, 3}));
    EXPECT_TRUE(out.crop.Equals({1, 2, 3, 4}));
    EXPECT_TRUE(out.frame.Equals({5, 6, 7, 8}));

    // The promotion fixes the quantities.
    QuelvarItemDetailDlg promoted(nullptr, {a.get(), b.get()}, true);
    promoted.show();
    EXPECT_FALSE(FindControl<QLineEdit>(&promoted, 1820)->isEnabled());
}

} // namespace
