/*
 * Drives the add-text dialog as a user would and checks what it hands back: text, colour and font.
 * Modal dialogs are answered by handlers that are queued first and run once the dialog is shown,
 * so RunModal can return inside a test. The font tests skip the modal run and talk to the font
 * chooser directly, turning a font record into a Qt font and back. A fixed text environment keeps
 * the point and pixel sizes the same on any screen.
 */
#include "gqxaddtextdialog.h"

#include "editorviewtesting.h"
#include "gqxfontinfo.h"
#include "textenvironment.h"

#include "platform/testing/answermodal.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace editortest;

namespace {

// The text environment is set after the application has started and taken away before it ends, the
// reverse of the set-up order.
struct AddTextDialogTest : ViewTest {
    struct At96 : TextEnvironment {
        // At 96 dpi a point is 96/72 pixels, so 18 points become 24 pixels and 12 points become
        // 16.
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

// Gives null when the dialog shown is of another type.
GQXAddTextDialog* Open(QDialog* dialog) { return dynamic_cast<GQXAddTextDialog*>(dialog); }

} // namespace

TEST_F(AddTextDialogTest, EnterInTheTextBoxPressesOkAndTheLinesComeBackWithCrLf)
{
    GQXAddTextDialog dialog;
    dialog.SetText(GQString("first\r\nsecond"));
    // Queued before RunModal, which does not return until the dialog is closed.
    zvtest::AnswerNextModal<QDialog>([](QDialog* shown) {
        GQXAddTextDialog* d = Open(shown);
        ASSERT_NE(d, nullptr);
        // The text box holds bare line feeds; the carriage returns are taken out on the way in and
        // put back by GetText.
        EXPECT_EQ(d->TextBox()->toPlainText(), QStringLiteral("first\nsecond"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Font"));
        d->TextBox()->moveCursor(QTextCursor::End);
        QTest::keyClicks(d->TextBox(), QStringLiteral(" line"));
        QTest::keyClick(d->TextBox(), Qt::Key_Return, Qt::ControlModifier); // a new line
        QTest::keyClicks(d->TextBox(), QStringLiteral("third"));
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
        EXPECT_TRUE(d->grab().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-add-text-dialog.png")));
        // Return without Ctrl closes the dialog with OK instead of adding a line.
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
        // The colour chooser is modal too, so its answer has to be queued before the click that
        // opens it.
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
    chosen.setStyleName(QStringLiteral("Italic")); // as picked in the chooser's style list
    dialog.Fonts()->setCurrentFont(chosen);
    GQXFontInfo copy = font; // the tool hands the dialog a copy
    dialog.GetFontInfo(copy);
    // 12 points x 96/72 = 16; the minus sign marks a character height, as in a Windows LOGFONT.
    EXPECT_EQ(copy.LogFont().lfHeight, -16);
    EXPECT_EQ(copy.LogFont().lfWeight, 400);
    EXPECT_EQ(copy.LogFont().lfItalic, 1);
    // Only size and style were changed, so the record keeps the name it came with, not that of the
    // font standing in for it.
    EXPECT_STREQ(copy.LogFont().lfFaceName, "Times New Roman") << "the family shown for it, kept";

    chosen.setFamily(QStringLiteral("Liberation Sans"));
    dialog.Fonts()->setCurrentFont(chosen);
    dialog.GetFontInfo(copy);
    EXPECT_STREQ(copy.LogFont().lfFaceName, "Liberation Sans") << "another family chosen";
}

TEST_F(AddTextDialogTest, AFaceTheFontSystemStandsInForKeepsItsStyle)
{
    // "Times New Roman" is not installed: its metric twin stands in.
    struct Case {
        int weight;
        bool italic;
    };
    for (Case c : {Case{700, false}, Case{700, true}, Case{400, true}, Case{400, false}}) {
        SCOPED_TRACE(testing::Message() << c.weight << (c.italic ? " italic" : ""));
        GQXAddTextDialog dialog;
        GQXFontInfo font;
        font.LogFont().lfWeight = c.weight;
        font.LogFont().lfItalic = c.italic;
        dialog.SetFontInfo(font);
        const QFont shown = dialog.Fonts()->currentFont();
        EXPECT_EQ(shown.bold(), c.weight == 700);
        EXPECT_EQ(shown.italic(), c.italic);
        // This holds only where Times New Roman is not installed; with the real font present the
        // two names would be equal.
        EXPECT_NE(shown.family(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(shown.family(), QFontInfo(QFont(QStringLiteral("Times New Roman"))).family());

        GQXFontInfo back;
        dialog.GetFontInfo(back);
        EXPECT_STREQ(back.LogFont().lfFaceName, "Times New Roman");
        EXPECT_EQ(back.LogFont().lfWeight, c.weight);
        EXPECT_EQ(back.LogFont().lfItalic, c.italic ? 1 : 0);
        // The size was never touched, so the default record's 18 points come back as -24.
        EXPECT_EQ(back.LogFont().lfHeight, -24);
    }
}
