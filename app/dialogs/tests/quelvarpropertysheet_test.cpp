/*
 * Walks through the billing, shipping and payment pages of the user information wizard by typing,
 * choosing and clicking, and checks the messages shown, the page reached and the settings stored.
 * The fixture supplies a complete billing address, so Next is held back only by what a test
 * changes. A fake clock set to June 2026 fixes the expiry years, and scripted messages record each
 * warning by its id. Some tests show a sheet directly; others answer the modal sheet of
 * RunUserInformation, whose result tells Finish from Cancel.
 */
#include "addressform.h"
#include "dialogtestbase.h"
#include "quelvarbillpage.h"
#include "quelvarpaymentpage.h"
#include "quelvarpropertysheet.h"
#include "quelvarshippage.h"

#include "framework/settings/scramblekey.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/scriptedmessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <ctime>

namespace {

using Payment = QuelvarPaymentPage;

// Local noon of a day.
std::time_t Day(int year, int month, int day)
{
    std::tm t {};
    // The tm structure counts years from 1900 and months from 0, so June 2026 becomes 126 and 5.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // -1 lets mktime find out whether daylight saving applies. Noon keeps the day right even if
    // the hour shifts by one.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class QuelvarPropertySheetTest : public dialogtest::DialogTest {
protected:
    QuelvarPropertySheetTest()
    {
        // A complete address, so that tests about later pages can pass this one with a single
        // click on Next.
        config.billFirstName = "Ada";
        config.billLastName = "Quill";
        config.billAddress1 = "1 Main St";
        config.billCity = "Seattle";
        config.billState = "WA";
        config.billZip = "98101";
        config.billCountry = "USA";
        config.billEMail = "ada@example.com";
    }

    // Keys are sent one at a time, so a length limit or validator of the edit applies as it does
    // for a user. An ASSERT in these helpers leaves only the helper; the calling test goes on.
    static void Type(QWidget* page, int id, const char* text)
    {
        auto* edit = FindControl<QLineEdit>(page, id);
        ASSERT_TRUE(edit) << id;
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    static void ChooseEntry(QWidget* page, int id, const QString& text)
    {
        auto* combo = FindControl<QComboBox>(page, id);
        ASSERT_TRUE(combo) << id;
        // findText gives -1 for a text that is not in the list, and setting that index clears the
        // choice.
        int index = combo->findText(text, Qt::MatchExactly);
        combo->setCurrentIndex(index);
        // Emitted by hand because Qt sends it only for a user's choice, and the page fills in the
        // country in answer to it.
        emit combo->activated(index);
    }
    static void Click(QWizard* sheet, QWizard::WizardButton which)
    {
        QAbstractButton* button = sheet->button(which);
        // The check makes a button that the page does not offer fail here, with its number. It
        // also means that the sheet must be shown before Click is used.
        ASSERT_TRUE(button->isVisible()) << which;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Unsent messages of the script, the ids shown since the last call.
    std::vector<unsigned> Shown()
    {
        std::vector<unsigned> ids;
        for (std::size_t i = seen_; i < messages.shown.size(); ++i)
            ids.push_back(messages.shown[i].id);
        seen_ = messages.shown.size();
        return ids;
    }

    // Type 2 and shipping method 4 are not the first choices, so a reset to the first ones can be
    // seen. cardYear counts from 1999, which makes 28 the year 2027.
    void StoreAmericanExpress()
    {
        config.cardType = 2;
        config.shippingMethod = 4;
        config.cardNumber = ScrambledSetting("340000000000009");
        config.cardMonth = 2;
        config.cardYear = 28;
    }

    // The payment page offers years from this date on, and a card that expires in June 2026 is
    // just still valid.
    zvtest::FakeClock clock {Day(2026, 6, 15)};
    zvtest::ScriptedMessages messages;

private:
    std::size_t seen_ = 0;
};

TEST_F(QuelvarPropertySheetTest, BillingPageChecks)
{
    struct Case {
        const char* country;
        const char* state; // null: none chosen
        const char* zip;
        const char* email;
        // May be left empty. Otherwise 1234 is too short and 12345 is enough; the limits 5 and 10
        // are passed to message 176.
        const char* customer;
        // User name and password go together: both or neither pass, and one alone gives message
        // 91.
        const char* user;
        const char* password;
        std::vector<unsigned> messages; // empty: Next moves on
    };
    // Message 41478 stands for a missing or malformed field. A USA zip may have five digits or
    // five and four, and blanks after it do no harm; a Canadian code passes with or without the
    // space in the middle. A state is required for the USA but not for France, and the e-mail
    // address needs an @.
    const Case cases[] = {
        {"united states", "WA", "98101-1234", "a@b", "", "", "", {}},
        {"USA", "WA", "9810", "a@b", "", "", "", {41478}},
        {"USA", "", "98101", "a@b", "", "", "", {41478}},
        {"France", nullptr, "75001", "a@b", "", "", "", {}},
        {"Canada", "ON", "K1A 0B1", "a@b", "", "", "", {}},
        {"CN", "ON", "K1A0B1", "a@b", "", "", "", {}},
        {"CANADA", "ON", "K1A0B12X", "a@b", "", "", "", {41478}},
        {"USA", "WA", "98101   ", "a@b", "", "", "", {}},
        {"USA", "WA", "98101", "ada.example.com", "", "", "", {41478}},
        {"USA", "WA", "98101", "a@b", "1234", "", "", {176}},
        {"USA", "WA", "98101", "a@b", "12345", "", "", {}},
        {"USA", "WA", "98101", "a@b", "", "ada", "", {91}},
        {"USA", "WA", "98101", "a@b", "", "", "pw", {91}},
        {"USA", "WA", "98101", "a@b", "", "ada", "pw", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " " + c.zip + " " + c.email + " " + c.customer + c.user + c.password);
        // A new sheet for each case starts on the billing page again, whether the case before
        // moved on or was held back.
        QuelvarPropertySheet sheet(config, false, false);
        sheet.show();
        QWidget* page = sheet.Billing();
        Type(page, 2091, c.country);
        if (c.state)
            ChooseEntry(page, 2089, QString::fromLatin1(c.state));
        else
            FindControl<QComboBox>(page, 2089)->setCurrentIndex(-1);
        Type(page, 2091, c.country); // the state's choice names a country; the case's own stands
        Type(page, 2090, c.zip);
        Type(page, 2107, c.email);
        Type(page, 2145, c.customer);
        Type(page, 203, c.user);
        Type(page, 204, c.password);
        Click(&sheet, QWizard::NextButton);
        EXPECT_EQ(Shown(), c.messages);
        // An expected message also means that the page must not change, so each case checks the
        // warning and the refusal together.
        EXPECT_EQ(sheet.currentId(),
                  c.messages.empty() ? QuelvarPropertySheet::kShippingPage : QuelvarPropertySheet::kBillingPage);
        if (c.messages == std::vector<unsigned> {176}) {
            EXPECT_EQ(messages.shown.back().args, (std::vector<std::string> {"5", "10"}));
        }
    }
}

TEST_F(QuelvarPropertySheetTest, StateNamesTheCountry)
{
    QuelvarPropertySheet sheet(config, false, false);
    sheet.show();
    // The two pages are of different classes, so both are cast to QWidget* to give the list one
    // element type.
    for (QWidget* page : {static_cast<QWidget*>(sheet.Billing()), static_cast<QWidget*>(sheet.Shipping())}) {
        int states = page == sheet.Billing() ? 2089 : 2102;
        int country = page == sheet.Billing() ? 2091 : 2104;
        ASSERT_EQ(FindControl<QComboBox>(page, states)->count(), 76);
        // The expected countries alternate, so a country left over from the choice before cannot
        // pass. The empty state comes after a Canadian one, which shows that it sets USA by
        // itself.
        for (auto [state, expected] : {std::pair {"QC", "Canada"}, {"WA", "USA"}, {"pe", "Canada"}, {"", "USA"}}) {
            // The exact search minds upper and lower case, so "pe" has to become "PE" to be found.
            ChooseEntry(page, states, QString::fromLatin1(state).toUpper());
            EXPECT_EQ(FindControl<QLineEdit>(page, country)->text(), expected) << state;
        }
        if (page == sheet.Billing())
            Click(&sheet, QWizard::NextButton);
    }
}

TEST_F(QuelvarPropertySheetTest, CopyToShippingOnceAndSurvivesCancel)
{
    config.billMI = "B";
    config.billPhone = "555-0100";
    bool finished = true;
    zvtest::AnswerNextModal<QuelvarPropertySheet>([this](QuelvarPropertySheet* sheet) {
        Screenshot(sheet, "wizard-billing.png");
        Click(sheet, QWizard::NextButton);
        EXPECT_EQ(sheet->currentId(), QuelvarPropertySheet::kShippingPage);
        // Control 2097 is the shipping last name and 2102 the shipping state; both were empty in
        // the settings and can only come from the billing page.
        EXPECT_EQ(FindControl<QLineEdit>(sheet->Shipping(), 2097)->text(), "Quill");
        EXPECT_EQ(FindControl<QComboBox>(sheet->Shipping(), 2102)->currentText(), "WA");
        Screenshot(sheet, "wizard-shipping.png");
        // A second pass does not copy again.
        Click(sheet, QWizard::BackButton);
        // The billing name now differs from the copy, so a second copy would show up as "Other" on
        // the shipping page.
        Type(sheet->Billing(), 1822, "Other");
        Click(sheet, QWizard::NextButton);
        EXPECT_EQ(FindControl<QLineEdit>(sheet->Shipping(), 2097)->text(), "Quill");
        Click(sheet, QWizard::CancelButton);
    });
    // Returns false for Cancel, yet the copied shipping address is in config afterwards, while the
    // "Other" typed on the billing page is not.
    finished = RunUserInformation(config, false, false);
    EXPECT_FALSE(finished);
    EXPECT_STREQ(config.shipLastName.CStr(), "Quill");
    EXPECT_STREQ(config.shipMI.CStr(), "B");
    EXPECT_STREQ(config.shipState.CStr(), "WA");
    EXPECT_STREQ(config.shipPhone.CStr(), "555-0100");
    // Cancel stores nothing else.
    EXPECT_STREQ(config.billLastName.CStr(), "Quill");

    // A stored state in lower case still finds its entry.
    config.billState = "or";
    QuelvarPropertySheet sheet(config, false, false);
    sheet.show();
    EXPECT_EQ(FindControl<QComboBox>(sheet.Billing(), 2089)->currentText(), "OR");
    sheet.hide();

    // With a shipping name already there, nothing is copied.
    config.shipLastName = "Kept";
    // Differs from the billing city Seattle, so a copy made by mistake would show.
    config.shipCity = "Kept City";
    zvtest::AnswerNextModal<QuelvarPropertySheet>([](QuelvarPropertySheet* sheet) {
        Click(sheet, QWizard::NextButton);
        Click(sheet, QWizard::CancelButton);
    });
    EXPECT_FALSE(RunUserInformation(config, false, false));
    EXPECT_STREQ(config.shipCity.CStr(), "Kept City");
}

TEST_F(QuelvarPropertySheetTest, PaymentChecks)
{
    GQString visa = ScrambledSetting("4111111111111111");
    struct Case {
        const char* label;
        int storedType;
        GQString storedNumber;
        int storedMonth, storedYear;
        int type;             // card type radio to choose, -1 none
        const char* typed;    // null: not typed
        int month, year;      // positions to choose, -2: as loaded
        std::vector<unsigned> messages;
    };
    // The last digit is one too high. In the usual card check every second digit is doubled, which
    // gives a sum of 30 for the number above and 31 here, and only a multiple of ten passes.
    const GQString invalid = ScrambledSetting("4111111111111112");
    // Message 41549 rejects a number that does not fit the chosen type, 12 an expired card and
    // 41478 a missing value. Months are chosen by position from 0 and years from 2026, so 5 and 0
    // mean June 2026, the current month, which is still valid, while 4 and 0 are May and too late.
    // Stored months count from 1 and stored years from 1999: 27 is 2026, but 8 is 2007, which is
    // not in the list, so no year is selected.
    const Case cases[] = {
        {"stored card, not typed, not checked again", 0, invalid, 6, 27, -1, nullptr, -2, -2, {}},
        {"stored card checked when the type changes", 0, visa, 6, 27, 1, nullptr, -2, -2, {41549}},
        {"typed Visa", 1, GQString(), 0, 0, 0, "4111111111111111", 5, 0, {}},
        {"typed 13-digit Visa", 1, GQString(), 0, 0, 0, "4222222222222", 5, 0, {}},
        {"Visa of 15 digits", 0, GQString(), 0, 0, 0, "411111111111111", 5, 0, {41549}},
        {"MasterCard", 0, GQString(), 0, 0, 1, "5500000000000004", 5, 0, {}},
        {"American Express", 0, GQString(), 0, 0, 2, "340000000000009", 5, 0, {}},
        {"American Express number as Visa", 0, GQString(), 0, 0, 0, "340000000000009", 5, 0, {41549}},
        {"check digit wrong", 0, GQString(), 0, 0, 0, "4111111111111112", 5, 0, {41549}},
        {"expires this month", 0, visa, 6, 27, -1, nullptr, 5, 0, {}},
        {"expired last month", 0, visa, 6, 27, -1, nullptr, 4, 0, {12}},
        {"next year's January", 0, visa, 6, 27, -1, nullptr, 0, 1, {}},
        {"stored year of the old list selects none", 0, visa, 6, 8, -1, nullptr, -2, -2, {41478}},
        {"no number", 0, GQString(), 0, 0, 0, nullptr, 5, 0, {41478}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        config.cardType = c.storedType;
        config.cardNumber = c.storedNumber;
        config.cardMonth = c.storedMonth;
        config.cardYear = c.storedYear;
        QuelvarPropertySheet sheet(config, false, false);
        sheet.show();
        // Billing and shipping must both let Next through; the shipping page is filled by the copy
        // made from the billing address.
        Click(&sheet, QWizard::NextButton);
        Click(&sheet, QWizard::NextButton);
        ASSERT_EQ(sheet.currentId(), QuelvarPropertySheet::kPaymentPage);
        QWidget* page = sheet.Payment();
        EXPECT_EQ(FindControl<QComboBox>(page, Payment::kYearId)->itemText(0), "2026");
        // Sixteen entries from 2026 on, so the last one is 2041.
        EXPECT_EQ(FindControl<QComboBox>(page, Payment::kYearId)->count(), 16);
        // The radio buttons have consecutive ids in the order of the stored type: 0 is Visa, 1
        // MasterCard and 2 American Express.
        if (c.type >= 0)
            FindControl<QRadioButton>(page, Payment::kVisaId + c.type)->click();
        if (c.typed)
            Type(page, Payment::kCardNumberId, c.typed);
        if (c.month != -2)
            FindControl<QComboBox>(page, Payment::kMonthId)->setCurrentIndex(c.month);
        if (c.year != -2)
            FindControl<QComboBox>(page, Payment::kYearId)->setCurrentIndex(c.year);
        Click(&sheet, QWizard::FinishButton);
        EXPECT_EQ(Shown(), c.messages);
        // Finish closes the sheet only when no message was shown. A sheet that was held back is
        // still open and is hidden by the next line.
        EXPECT_EQ(sheet.isVisible(), !c.messages.empty());
        sheet.hide();
    }
}

TEST_F(QuelvarPropertySheetTest, FinishStoresThePaymentCoding)
{
    config.cardType = 1;
    config.cardNumber = ScrambledSetting("5500000000000004");
    config.cardMonth = 3;
    config.cardYear = 28; // 2027
    config.shippingMethod = 2;
    zvtest::AnswerNextModal<QuelvarPropertySheet>([](QuelvarPropertySheet* sheet) {
        Click(sheet, QWizard::NextButton);
        Click(sheet, QWizard::NextButton);
        QWidget* page = sheet->Payment();
        // Only the last four of the sixteen digits are shown. The field is not typed in here, so
        // Finish has to keep the stored number and must not save the asterisks in its place.
        EXPECT_EQ(FindControl<QLineEdit>(page, Payment::kCardNumberId)->text(), "************0004");
        EXPECT_TRUE(FindControl<QRadioButton>(page, Payment::kMasterCardId)->isChecked());
        EXPECT_EQ(FindControl<QComboBox>(page, Payment::kMonthId)->currentText(), "03");
        EXPECT_EQ(FindControl<QComboBox>(page, Payment::kYearId)->currentText(), "2027");
        EXPECT_EQ(FindControl<QComboBox>(page, Payment::kShippingId)->currentText(), "UPS 2-Day - $8.00");
        Screenshot(sheet, "wizard-payment.png");
        // Position 15 is 2026 + 15 = 2041, which is stored as 42 since years count from 1999.
        FindControl<QComboBox>(page, Payment::kYearId)->setCurrentIndex(15);
        Click(sheet, QWizard::FinishButton);
    });
    EXPECT_TRUE(RunUserInformation(config, false, false));
    EXPECT_EQ(config.cardYear, 2041 - 1999);
    EXPECT_EQ(config.cardMonth, 3);
    EXPECT_EQ(config.cardType, 1);
    EXPECT_STREQ(UnscrambledSetting(config.cardNumber).CStr(), "5500000000000004");
    EXPECT_EQ(config.shippingMethod, 2);
    EXPECT_STREQ(config.shipLastName.CStr(), "Quill");
}

TEST_F(QuelvarPropertySheetTest, PromotionFromSendEndsOnShipping)
{
    config.cardMonth = 1;
    config.cardYear = 0;
    zvtest::AnswerNextModal<QuelvarPropertySheet>([](QuelvarPropertySheet* sheet) {
        // In a send with the promotion running the shipping page is the last one, so Next
        // disappears and Finish ends the wizard without the payment page.
        Click(sheet, QWizard::NextButton);
        EXPECT_FALSE(sheet->button(QWizard::NextButton)->isVisible());
        Click(sheet, QWizard::FinishButton);
    });
    EXPECT_TRUE(RunUserInformation(config, true, true));
    EXPECT_STREQ(config.shipCity.CStr(), "Seattle");
    // The payment page was not visited, so the year must still be the 0 set above.
    EXPECT_EQ(config.cardYear, 0);

    // Outside a send the promotion still asks for payment, but stores none.
    zvtest::AnswerNextModal<QuelvarPropertySheet>([](QuelvarPropertySheet* sheet) {
        Click(sheet, QWizard::NextButton);
        EXPECT_TRUE(sheet->button(QWizard::NextButton)->isVisible());
        Click(sheet, QWizard::NextButton);
        QWidget* page = sheet->Payment();
        // A complete card that passes the checks, valid to December 2028. Finish accepts it, so
        // the empty number and the year 0 afterwards show that it was dropped on purpose and not
        // refused.
        Type(page, Payment::kCardNumberId, "4111111111111111");
        FindControl<QComboBox>(page, Payment::kMonthId)->setCurrentIndex(11);
        FindControl<QComboBox>(page, Payment::kYearId)->setCurrentIndex(2);
        Click(sheet, QWizard::FinishButton);
    });
    EXPECT_TRUE(RunUserInformation(config, false, true));
    EXPECT_EQ(config.cardYear, 0);
    EXPECT_TRUE(config.cardNumber.IsEmpty());
}

TEST_F(QuelvarPropertySheetTest, ClearFormEmptiesThePageShown)
{
    StoreAmericanExpress();
    QuelvarPropertySheet sheet(config, false, false);
    sheet.show();
    QAbstractButton* clear = sheet.button(QWizard::CustomButton1);
    EXPECT_EQ(clear->text(), "Clear Form");
    // Compares positions in the button row: Clear Form stands to the left of Next.
    EXPECT_LT(clear->x(), sheet.button(QWizard::NextButton)->x());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(FindControl<QLineEdit>(sheet.Billing(), 1822)->text().isEmpty());
    EXPECT_TRUE(FindControl<QLineEdit>(sheet.Billing(), 2107)->text().isEmpty());
    EXPECT_EQ(FindControl<QComboBox>(sheet.Billing(), 2089)->currentIndex(), 0);
    // The settings keep their values until Finish.
    EXPECT_STREQ(config.billLastName.CStr(), "Quill");
    // Setting the page up a second time must not bring the stored values back into fields that
    // were cleared.
    sheet.Billing()->initializePage();
    EXPECT_TRUE(FindControl<QLineEdit>(sheet.Billing(), 1822)->text().isEmpty());

    // The first sheet was cleared but not finished, so a new sheet shows the stored values again.
    QuelvarPropertySheet second(config, false, false);
    second.show();
    Click(&second, QWizard::NextButton);
    QTest::mouseClick(second.button(QWizard::CustomButton1), Qt::LeftButton);
    EXPECT_TRUE(FindControl<QLineEdit>(second.Shipping(), 2097)->text().isEmpty());
    // The state list of the shipping page is left without a choice, -1, where the one on the
    // billing page goes to its first entry, 0.
    EXPECT_EQ(FindControl<QComboBox>(second.Shipping(), 2102)->currentIndex(), -1);
    // Going back shows that only the visible page was cleared.
    Click(&second, QWizard::BackButton);
    EXPECT_EQ(FindControl<QLineEdit>(second.Billing(), 1822)->text(), "Quill");
}

TEST_F(QuelvarPropertySheetTest, ClearFormOnPaymentChoosesVisaAndFirstShipping)
{
    StoreAmericanExpress();
    QuelvarPropertySheet sheet(config, false, false);
    sheet.show();
    Click(&sheet, QWizard::NextButton);
    Click(&sheet, QWizard::NextButton);
    QWidget* page = sheet.Payment();
    // Confirms that the stored type 2 was loaded; without that, Visa after the click would prove
    // nothing.
    EXPECT_TRUE(FindControl<QRadioButton>(page, Payment::kAmericanExpressId)->isChecked());
    QTest::mouseClick(sheet.button(QWizard::CustomButton1), Qt::LeftButton);
    EXPECT_TRUE(FindControl<QRadioButton>(page, Payment::kVisaId)->isChecked());
    EXPECT_EQ(FindControl<QComboBox>(page, Payment::kShippingId)->currentIndex(), 0);
    EXPECT_TRUE(FindControl<QLineEdit>(page, Payment::kCardNumberId)->text().isEmpty());
    // Card type and shipping always keep a choice, but month and year are left with none, so an
    // old expiry date cannot stay behind with the number gone.
    EXPECT_EQ(FindControl<QComboBox>(page, Payment::kMonthId)->currentIndex(), -1);
    EXPECT_EQ(FindControl<QComboBox>(page, Payment::kYearId)->currentIndex(), -1);
}

} // namespace
