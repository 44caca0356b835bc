#include "gqxaddtextdialog.h"

#include "answermodal.h"
#include "editorviewtesting.h"
#include "gqxfontinfo.h"
#include "textenvironment.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace editortest;

namespace {

struct AddTextDialogTest : ViewTest {
    struct At96 : TextEnvironment {
        int ScreenDpi() const override { return 96; }
        int CountryCode() const override { return 0; }
    };
    void SetUp() override
    {
        ViewTest::SetUp();
        SetTextEnvironment(std::make_unique<At96>());
    }
    void TearDown() override
    {
        SetTextEnvironment(nullptr);
        ViewTest::TearDown();
    }
};

GQXAddTextDialog* Open(QDialog* dialog) { return dynamic_cast<GQXAddTextDialog*>(dialog); }

} // namespace

TEST_F(AddTextDialogTest, EnterInTheTextBoxPressesOkAndTheLinesComeBackWithCrLf)
{
    GQXAddTextDialog dialog;
    dialog.SetText(GQString("first\r\nsecond"));
    zvtest::AnswerNextModal<QDialog>([](QDialog* shown) {
        GQXAddTextDialog* d = Open(shown);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TextBox()->toPlainText(), QStringLiteral("first\nsecond"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Font"));
        d->TextBox()->moveCursor(QTextCursor::End);
        QTest::keyClicks(d->TextBox(), QStringLiteral(" line"));
        QTest::keyClick(d->TextBox(), Qt::Key_Return, Qt::ControlModifier); // a new line
        QTest::keyClicks(d->TextBox(), QStringLiteral("third"));
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
        EXPECT_TRUE(d->grab().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-add-text-dialog.png")));
        QTest::keyClick(d->TextBox(), Qt::Key_Return);
    });
    ASSERT_TRUE(dialog.RunModal());
    EXPECT_STREQ(dialog.GetText().CStr(), "first\r\nsecond line\r\nthird");
}

TEST_F(AddTextDialogTest, CancelReturnsFalse)
{
    GQXAddTextDialog dialog;
    zvtest::AnswerNextModal<QDialog>([](QDialog* shown) { Open(shown)->Buttons()->button(QDialogButtonBox::Cancel)->click(); });
    EXPECT_FALSE(dialog.RunModal());
}

TEST_F(AddTextDialogTest, TheColourButtonChoosesTheColour)
{
    GQXAddTextDialog dialog;
    const uint8_t start[3] = {1, 2, 3};
    dialog.SetColour(start);
    zvtest::AnswerNextModal<QDialog>([](QDialog* shown) {
        GQXAddTextDialog* d = Open(shown);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ColourButton()->text(), QStringLiteral("Color..."));
        zvtest::AnswerNextModal<QColorDialog>([](QColorDialog* colours) {
            EXPECT_EQ(colours->currentColor(), QColor(1, 2, 3)) << "it starts from the dialog's colour";
            colours->setCurrentColor(QColor(10, 120, 230));
            colours->accept();
        });
        d->ColourButton()->click();
        d->Buttons()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(dialog.RunModal());
    uint8_t rgb[3];
    dialog.GetColour(rgb);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[1], 120);
    EXPECT_EQ(rgb[2], 230);
}

TEST_F(AddTextDialogTest, TheFontGoesInAsPointsAndComesBackAsTheRecord)
{
    GQXAddTextDialog dialog;
    GQXFontInfo font; // 18-point "Times New Roman": -24 at 96 dpi
    dialog.SetFontInfo(font);
    EXPECT_NEAR(dialog.Fonts()->currentFont().pointSizeF(), 18.0, 0.01);
    QFont chosen = dialog.Fonts()->currentFont();
    chosen.setPointSizeF(12);
    chosen.setItalic(true);
    dialog.Fonts()->setCurrentFont(chosen);
    GQXFontInfo copy = font; // the tool hands the dialog a copy
    dialog.GetFontInfo(copy);
    EXPECT_EQ(copy.LogFont().lfHeight, -16);
    EXPECT_EQ(copy.LogFont().lfWeight, 400);
    EXPECT_EQ(copy.LogFont().lfItalic, 1);
    EXPECT_STREQ(copy.LogFont().lfFaceName, chosen.family().toUtf8().constData());
}
