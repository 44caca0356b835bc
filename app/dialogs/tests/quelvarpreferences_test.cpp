/*
 * Works the preferences sheet through its controls and checks what reaches the settings, the
 * camera callback and the upload program. RunCommand queues an answer for the next modal sheet and
 * then calls RunPreferences, so the answer runs while the sheet is open and the checks on config
 * come after it closes. Other tests build the sheet themselves, look at its controls first and
 * then call Run. Stored values must be set before the sheet is built. The link tests add a
 * recording service on a private bus, which shows whether Uplinker was told of a change.
 */
#include "dialogtestbase.h"
#include "quelvarpreferences.h"
#include "quelvarprefsconnection.h"

#include "app/uplink/nvqcommclient.h"
#include "app/uplink/tests/recordingcommservice.h"
#include "framework/settings/scramblekey.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/fakedialler.h"
#include "platform/testing/privatebus.h"
#include "platform/testing/scriptedmessages.h"
#include "resources/quelvarstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

using Prefs = QuelvarPrefsConnection;

class QuelvarPreferencesTest : public dialogtest::DialogTest {
protected:
    static void ClickOk(QuelvarPreferences* sheet)
    {
        QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    static void ClickCancel(QuelvarPreferences* sheet)
    {
        QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    // Qt sends activated only when the user picks an entry, not for setCurrentIndex, so it is
    // emitted by hand. It is sent even when the index is already current, as it is when a user
    // picks the same model again.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Runs the Preferences command, answering the sheet with answer.
    bool RunCommand(std::function<void(QuelvarPreferences*)> answer, UploaderLink* link = nullptr)
    {
        // Must come before RunPreferences, which does not return until the sheet is closed.
        zvtest::AnswerNextModal<QuelvarPreferences>(std::move(answer));
        // The callback notes each type it is asked for in created instead of making a control. The
        // list only grows here, so a test with several cases clears it between runs.
        return RunPreferences(config, false, link, [this](int type) { created.push_back(type); });
    }
    std::vector<int> created;
};

// Uplinker is a recording stand-in on a bus of the test's own.
class QuelvarPreferencesLinkTest : public QuelvarPreferencesTest {
protected:
    // These checks stand in SetUp and not in a constructor because ASSERT returns from the
    // function, which a constructor does not allow. A failure here also keeps the test body from
    // running with a null link.
    void SetUp() override
    {
        ASSERT_TRUE(service.Registered());
        link = NVQCommClient::Bind(QDBusConnection::sessionBus());
        ASSERT_TRUE(link);
    }

    // The order of the members matters: the bus has to be up before the service registers on it,
    // and destruction in reverse order drops the link first and the bus last.
    zvtest::PrivateBus bus;
    RecordingCommService service;
    std::unique_ptr<NVQCommClient> link;
};

TEST_F(QuelvarPreferencesTest, UploadTimeShowsAndSavesBack)
{
    struct Case {
        const char* stored;
        const char* shown;
        const char* saved;
    };
    // A time that cannot be used, such as "25:61", "12345" or an empty text, shows as 2:00 AM. OK
    // writes the shown time back with two-digit hours on the 24-hour clock, so "2:00" becomes
    // "02:00" and a bad stored value is replaced by "02:00".
    const Case cases[] = {
        {"2:00", "2:00 AM", "02:00"},  {"14:30", "2:30 PM", "14:30"}, {"25:61", "2:00 AM", "02:00"},
        {"", "2:00 AM", "02:00"},      {"00:05", "12:05 AM", "00:05"}, {"12345", "2:00 AM", "02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        config.uploadTime = c.stored;
        // 1 is the value that choosing the upload at a set time stores; with it the time edit is
        // enabled.
        config.uploadDelay = 1;
        QString shown;
        EXPECT_TRUE(RunCommand([&shown](QuelvarPreferences* sheet) {
            auto* time = FindControl<QTimeEdit>(sheet->Connection(), Prefs::kTimeId);
            shown = time->text();
            EXPECT_TRUE(time->isEnabled());
            ClickOk(sheet);
        }));
        EXPECT_EQ(shown, c.shown);
        EXPECT_STREQ(config.uploadTime.CStr(), c.saved);
    }
}

TEST_F(QuelvarPreferencesTest, CameraModelChoosesTypeAndControl)
{
    struct Case {
        int storedIndex;
        int storedType;
        int chosen; // -1: the model list is left alone
        int index;
        int type;
        std::vector<int> created;
    };
    // The callback is expected only when the type changes: model 6 turns type 0 into 2 and model 7
    // turns 2 into 3, while going from model 3 to model 5 keeps type 1 and calls nothing.
    const Case cases[] = {
        {0, 0, 6, 6, 2, {2}},    // "KODAK CAMERA"
        {6, 2, 7, 7, 3, {3}},    // "Other (TWAIN DEVICE)": no control any more
        {2, 1, 2, 2, 1, {}},     // the same model again
        {3, 1, 5, 5, 1, {}},     // another model of the same type
        {12, 1, -1, 12, 1, {}},  // a stored index outside the list chooses none and stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        config.installedCameraIndex = c.storedIndex;
        config.SetInstalledCameraOcx(c.storedType);
        created.clear();
        EXPECT_TRUE(RunCommand([&c](QuelvarPreferences* sheet) {
            sheet->Pages()->setCurrentIndex(QuelvarPreferences::kCameraPage);
            auto* model = FindControl<QComboBox>(sheet->Camera(), QuelvarPrefsCamera::kModelId);
            // The stored index 12 has no entry, so the list shows no choice, -1. OK must leave the
            // 12 in the settings and not write the -1 over it.
            if (c.chosen >= 0)
                Choose(model, c.chosen);
            else
                EXPECT_EQ(model->currentIndex(), -1);
            ClickOk(sheet);
        }));
        EXPECT_EQ(config.installedCameraIndex, c.index);
        EXPECT_EQ(config.GetInstalledCameraOcx(), c.type);
        EXPECT_EQ(created, c.created);
    }
}

TEST_F(QuelvarPreferencesTest, PortSpeedAndGeneralPage)
{
    // AUTO takes position 0 of the port list, so a position equals its COM number: 2 shows as
    // COM2, and choosing position 0 later stores 0. The speed is stored as a position too, 6 being
    // the last of seven, 230400.
    config.SetComPort(2);
    config.SetBaudRate(6);
    config.cameraDownloadBackup = 1;
    config.showPricingAtStartup = 0;
    QuelvarPreferences sheet(config, QuelvarPreferences::kCameraPage);
    sheet.show();
    auto* port = Control<QComboBox>(&sheet, QuelvarPrefsCamera::kPortId);
    auto* speed = Control<QComboBox>(&sheet, QuelvarPrefsCamera::kSpeedId);
    ASSERT_EQ(port->count(), 5);
    ASSERT_EQ(speed->count(), 7);
    EXPECT_EQ(port->currentText(), "COM2");
    EXPECT_EQ(speed->currentText(), "230400");
    EXPECT_EQ(port->itemText(0), "AUTO");
    EXPECT_EQ(sheet.Pages()->currentIndex(), QuelvarPreferences::kCameraPage);
    Screenshot(&sheet, "preferences-camera.png");
    sheet.Pages()->setCurrentIndex(QuelvarPreferences::kGeneralPage);
    Screenshot(&sheet, "preferences-general.png");
    // Check box 8617 stands for cameraDownloadBackup and 1254 for showPricingAtStartup. They start
    // in opposite states, so the clicks below test both setting and clearing.
    auto* backup = Control<QCheckBox>(&sheet, 8617);
    auto* gettingStarted = Control<QCheckBox>(&sheet, 1254);
    EXPECT_TRUE(backup->isChecked());
    EXPECT_FALSE(gettingStarted->isChecked());
    // The sheet was shown without a modal loop for the checks above; it is hidden so that Run can
    // open the same sheet again as a modal one.
    sheet.hide();
    zvtest::AnswerNextModal<QuelvarPreferences>([](QuelvarPreferences* s) {
        QTest::mouseClick(FindControl<QCheckBox>(s, 8617), Qt::LeftButton);
        QTest::mouseClick(FindControl<QCheckBox>(s, 1254), Qt::LeftButton);
        // Unlike the camera model, the port needs no activated signal: OK reads whatever entry is
        // current.
        FindControl<QComboBox>(s->Camera(), QuelvarPrefsCamera::kPortId)->setCurrentIndex(0);
        ClickOk(s);
    });
    EXPECT_TRUE(sheet.Run(nullptr));
    EXPECT_EQ(config.cameraDownloadBackup, 0);
    EXPECT_EQ(config.showPricingAtStartup, 1);
    EXPECT_EQ(config.GetComPort(), 0);
    // The speed was not touched, so OK has to write back the value that was loaded.
    EXPECT_EQ(config.GetBaudRate(), 6);
}

TEST_F(QuelvarPreferencesTest, ConnectionListFromThePhoneBook)
{
    struct Case {
        bool installed;
        std::vector<std::string> phoneBook;
        const char* stored;
        int storedMode;
        int mode;
        const char* selected;
        bool dialEnabled;
    };
    // A dialling mode survives only where dialling is possible. With an empty phone book the
    // stored mode 2 comes back as 0, and without dial-up the stored 1 does too, and OK then saves
    // that 0.
    const Case cases[] = {
        {true, {"Home", "Work"}, "Work", 2, 2, "Work", true},
        {true, {"Home", "Work"}, "work", 2, 2, "Work", true}, // names compare without regard to case
        {true, {"Home", "Work"}, "Gone", 1, 1, "Home", true}, // no longer an entry: the first
        {true, {"Home", "Work"}, "Work", 7, 0, "Work", true}, // an unknown mode is manual
        {true, {}, "Work", 2, 0, "", false},                  // an empty phone book leaves manual only
        {false, {"Home"}, "Home", 1, 0, "", false},           // no dial-up at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::to_string(c.storedMode));
        // A new dialler for each case, filled before the sheet is built, because the list and the
        // enabled controls are checked before Run is called.
        zvtest::FakeDialler dialler;
        dialler.installed = c.installed;
        dialler.phoneBook = c.phoneBook;
        config.uploadConnection = c.stored;
        config.dialMode = c.storedMode;
        // Both are filled in because OK refuses a dialling mode without them, and the sheet would
        // then stay open.
        config.dialUserName = ScrambledSetting("me");
        config.dialPassword = ScrambledSetting("secret");
        QuelvarPreferences sheet(config, QuelvarPreferences::kUploadPage);
        sheet.show();
        auto* combo = Control<QComboBox>(sheet.Connection(), Prefs::kConnectionId);
        // Indexed by the dial mode: 0 is manual, 1 dials when needed and 2 always dials.
        const int modes[] = {Prefs::kManualId, Prefs::kDialWhenNeededId, Prefs::kAlwaysDialId};
        EXPECT_TRUE(Control<QRadioButton>(sheet.Connection(), modes[c.mode])->isChecked());
        EXPECT_EQ(combo->currentText(), c.selected);
        EXPECT_EQ(Control<QRadioButton>(sheet.Connection(), Prefs::kAlwaysDialId)->isEnabled(), c.dialEnabled);
        // The connection fields follow the chosen mode and not the phone book. With the unknown
        // mode 7 the entries exist and the dial button is enabled, yet the fields are disabled
        // because the mode became 0.
        bool connectionEnabled = c.mode != 0;
        for (int id : {Prefs::kConnectionLabelId, Prefs::kConnectionId, Prefs::kUserLabelId, Prefs::kUserId,
                       Prefs::kPasswordLabelId, Prefs::kPasswordId})
            EXPECT_EQ(Control<QWidget>(sheet.Connection(), id)->isEnabled(), connectionEnabled) << id;
        EXPECT_EQ(Control<QLineEdit>(sheet.Connection(), Prefs::kUserId)->text(), "me");
        if (c.storedMode == 2 && c.installed && !c.phoneBook.empty())
            Screenshot(&sheet, "preferences-upload.png");
        sheet.hide();
        zvtest::AnswerNextModal<QuelvarPreferences>([](QuelvarPreferences* s) { ClickOk(s); });
        EXPECT_TRUE(sheet.Run(nullptr));
        EXPECT_EQ(config.dialMode, c.mode);
        // Without a choice in the list the stored name stays.
        EXPECT_STREQ(config.uploadConnection.CStr(), *c.selected ? c.selected : c.stored);
    }
}

TEST_F(QuelvarPreferencesTest, DiallingNeedsUserNameAndPassword)
{
    zvtest::FakeDialler dialler;
    dialler.phoneBook = {"Home"};
    zvtest::ScriptedMessages messages;
    config.dialMode = 0;
    config.dialUserName = "";
    config.dialPassword = "";
    // OK checks the user name before the password and shows one message at a time. The first click
    // reports the name, the second the password, and the third closes the sheet, so the answer
    // must click three times before RunCommand can return.
    EXPECT_TRUE(RunCommand([&messages](QuelvarPreferences* sheet) {
        auto* user = FindControl<QLineEdit>(sheet->Connection(), Prefs::kUserId);
        auto* password = FindControl<QLineEdit>(sheet->Connection(), Prefs::kPasswordId);
        EXPECT_FALSE(user->isEnabled());
        FindControl<QRadioButton>(sheet->Connection(), Prefs::kAlwaysDialId)->click();
        EXPECT_TRUE(user->isEnabled());
        // Moves away from the upload page, so that being back on it after OK proves that the
        // failed check turned to the page with the missing value.
        sheet->Pages()->setCurrentIndex(QuelvarPreferences::kGeneralPage);
        ClickOk(sheet);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].id, quelvarstrings::kUserNameMissing);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->Pages()->currentIndex(), QuelvarPreferences::kUploadPage);
        QTest::keyClicks(user, "me");
        ClickOk(sheet);
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[1].id, quelvarstrings::kPasswordMissing);
        EXPECT_TRUE(sheet->isVisible());
        QTest::keyClicks(password, "pw");
        ClickOk(sheet);
    }));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(config.dialMode, 2);
    // No entry was picked by hand; choosing to dial was enough to store the first one in the phone
    // book.
    EXPECT_STREQ(config.uploadConnection.CStr(), "Home");
    EXPECT_STREQ(UnscrambledSetting(config.dialUserName).CStr(), "me");
    EXPECT_STREQ(UnscrambledSetting(config.dialPassword).CStr(), "pw");
    // The stored text must differ from what was typed, which shows that the password is scrambled
    // before it goes into the settings.
    EXPECT_STRNE(config.dialPassword.CStr(), "pw");
    // The manual way asks for neither.
    config.dialUserName = "";
    EXPECT_TRUE(RunCommand([](QuelvarPreferences* sheet) {
        // With no user name, OK would be refused in a dialling mode; the message count staying at
        // 2 shows that the manual mode skips the check.
        FindControl<QRadioButton>(sheet->Connection(), Prefs::kManualId)->click();
        ClickOk(sheet);
    }));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(config.dialMode, 0);
}

TEST_F(QuelvarPreferencesLinkTest, OkWritesUploadValuesAtOnceAndTellsUplinker)
{
    config.uploadDelay = 0;
    config.installedCameraIndex = 0;
    EXPECT_TRUE(RunCommand(
        [](QuelvarPreferences* sheet) {
            FindControl<QRadioButton>(sheet->Connection(), Prefs::kAtTimeId)->click();
            auto* time = FindControl<QTimeEdit>(sheet->Connection(), Prefs::kTimeId);
            EXPECT_TRUE(time->isEnabled());
            time->setTime(QTime(21, 15));
            // The model is changed along with the upload values so that the test can tell what is
            // written at once from what waits.
            Choose(FindControl<QComboBox>(sheet->Camera(), QuelvarPrefsCamera::kModelId), 1);
            ClickOk(sheet);
        },
        link.get()));
    // The whole call list is compared, so a second notification for the same OK would fail as
    // well.
    EXPECT_EQ(service.Object().Calls(), std::vector<std::string> {"UploadOptionsChanged()"});
    // A second object loaded from the store shows what was really written, while config also holds
    // changes that are in memory only.
    GQXQuelvarConfig stored;
    stored.Load();
    EXPECT_EQ(stored.uploadDelay, 1);
    EXPECT_STREQ(stored.uploadTime.CStr(), "21:15");
    // The other settings wait for the exit.
    EXPECT_EQ(stored.installedCameraIndex, 0);
    EXPECT_EQ(config.installedCameraIndex, 1);
    EXPECT_EQ(created, std::vector<int>{1});
}

TEST_F(QuelvarPreferencesLinkTest, CancelChangesNothing)
{
    zvtest::FakeDialler dialler;
    dialler.phoneBook = {"Home", "Work"};
    config.uploadTime = "14:30";
    config.uploadConnection = "Home";
    config.uploadDelay = 0;
    config.dialMode = 0;
    // Saved first, so that the store has known values. After Cancel both config and a fresh load
    // must still match them.
    config.Save();
    EXPECT_FALSE(RunCommand(
        [](QuelvarPreferences* sheet) {
            QTest::mouseClick(FindControl<QCheckBox>(sheet, 8617), Qt::LeftButton);
            // Picking a model runs the page's handler for activated, yet created must stay empty
            // after Cancel: the callback has to wait for OK.
            Choose(FindControl<QComboBox>(sheet->Camera(), QuelvarPrefsCamera::kModelId), 6);
            FindControl<QRadioButton>(sheet->Connection(), Prefs::kAtTimeId)->click();
            FindControl<QTimeEdit>(sheet->Connection(), Prefs::kTimeId)->setTime(QTime(9, 0));
            FindControl<QRadioButton>(sheet->Connection(), Prefs::kDialWhenNeededId)->click();
            FindControl<QComboBox>(sheet->Connection(), Prefs::kConnectionId)->setCurrentIndex(1);
            ClickCancel(sheet);
        },
        link.get()));
    EXPECT_TRUE(service.Object().Calls().empty());
    EXPECT_TRUE(created.empty());
    // The camera index and the backup flag are not set in this test, so 0 and 1 are the values
    // config had when the fixture loaded it.
    auto unchanged = [](const GQXQuelvarConfig& seen) {
        EXPECT_STREQ(seen.uploadTime.CStr(), "14:30");
        EXPECT_STREQ(seen.uploadConnection.CStr(), "Home");
        EXPECT_EQ(seen.uploadDelay, 0);
        EXPECT_EQ(seen.dialMode, 0);
        EXPECT_EQ(seen.installedCameraIndex, 0);
        EXPECT_EQ(seen.cameraDownloadBackup, 1);
    };
    unchanged(config);
    GQXQuelvarConfig stored;
    stored.Load();
    unchanged(stored);
}

} // namespace
