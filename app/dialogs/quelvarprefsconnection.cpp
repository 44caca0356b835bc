/*
 * Edits when orders are sent and which dial-up connection carries them. The constructor reads the
 * settings and the phone book, and without entries it forces the manual mode. Saving takes three
 * calls in order: CheckValues may refuse the input, OnOK turns the selected entry into
 * connectionName_, and SaveToConfig writes everything. Clicks on the mode buttons only enable or
 * disable the dependent fields.
 */
#include "quelvarprefsconnection.h"

#include "qttext.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/gqxquelvarconfig.h"
#include "framework/settings/scramblekey.h"
#include "platform/dialup/dialler.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Everything that has meaning only in a dialling mode, labels included, so that EnableConnection
// can switch the group as one.
constexpr int kConnectionControls[] = {QuelvarPrefsConnection::kConnectionLabelId,
                                       QuelvarPrefsConnection::kConnectionId,
                                       QuelvarPrefsConnection::kUserLabelId,
                                       QuelvarPrefsConnection::kUserId,
                                       QuelvarPrefsConnection::kPasswordLabelId,
                                       QuelvarPrefsConnection::kPasswordId};
} // namespace

void QuelvarPrefsConnection::ParseUploadTime(const char* text, int& hour, int& minute)
{
    // The default is set before any check, so each early return leaves 02:00 in both outputs.
    hour = 2;
    minute = 0;
    // Exactly two characters, a colon and two more are required: "09:30" gives 9 and 30, while
    // "9:30" has four characters and yields 02:00.
    if (!text || std::strlen(text) != 5 || text[2] != ':')
        return;
    int h = std::atoi(std::string(text, 2).c_str());
    int m = std::atoi(text + 3);
    // A time no clock shows ("25:61") counts as the default too.
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return;
    hour = h;
    minute = m;
}

bool QuelvarPrefsConnection::IsRasInstalled() { return platform::dialup::CurrentDialler().IsInstalled(); }

std::vector<std::string> QuelvarPrefsConnection::LoadRasEntries()
{
    std::vector<std::string> entries;
    platform::dialup::Dialler& dialler = platform::dialup::CurrentDialler();
    // The dialler is asked for entries only when installed. A nonzero result is an error, and
    // clearing drops whatever was filled in before it.
    if (!dialler.IsInstalled() || dialler.PhoneBookEntries(entries) != 0)
        entries.clear();
    return entries;
}

QuelvarPrefsConnection::QuelvarPrefsConnection(GQXQuelvarConfig& config, QWidget* parent)
    : QWidget(parent), config_(config)
{
    setWindowTitle(QStringLiteral("Upload"));
    auto* layout = new QVBoxLayout(this);

    auto* send = new QGroupBox(QStringLiteral("Send Orders"));
    auto* sendLayout = new QGridLayout(send);
    sendMode_ = new QButtonGroup(this);
    auto* immediately = Named(new QRadioButton(QStringLiteral("&Immediately")), kImmediatelyId);
    auto* atTime = Named(new QRadioButton(QStringLiteral("At the specified &time")), kAtTimeId);
    // Ids 0 and 1 are compared with the upload delay flag on loading and saving; the dial mode ids
    // 0 to 2 below are likewise the stored values.
    sendMode_->addButton(immediately, 0);
    sendMode_->addButton(atTime, 1);
    time_ = Named(new QTimeEdit, kTimeId);
    time_->setDisplayFormat(QStringLiteral("h:mm AP"));
    sendLayout->addWidget(immediately, 0, 0);
    sendLayout->addWidget(atTime, 1, 0);
    sendLayout->addWidget(time_, 1, 1);
    layout->addWidget(send);

    auto* connection = new QGroupBox(QStringLiteral("&Connection"));
    auto* connectionLayout = new QGridLayout(connection);
    dialMode_ = new QButtonGroup(this);
    auto* manual = Named(new QRadioButton(QStringLiteral("Dial &manually or use a direct connection")), kManualId);
    auto* whenNeeded = Named(new QRadioButton(QStringLiteral("&Dial whenever a network connection is not present")),
                             kDialWhenNeededId);
    auto* always = Named(new QRadioButton(QStringLiteral("&Always dial the specified connection")), kAlwaysDialId);
    dialMode_->addButton(manual, 0);
    dialMode_->addButton(whenNeeded, 1);
    dialMode_->addButton(always, 2);
    connection_ = Named(new QComboBox, kConnectionId);
    user_ = Named(new QLineEdit, kUserId);
    password_ = Named(new QLineEdit, kPasswordId);
    password_->setEchoMode(QLineEdit::Password);
    connectionLayout->addWidget(manual, 0, 0, 1, 2);
    connectionLayout->addWidget(whenNeeded, 1, 0, 1, 2);
    connectionLayout->addWidget(always, 2, 0, 1, 2);
    auto* connectionLabel =
        Named(new QLabel(QStringLiteral("Use the following Dial-Up &Networking connection:")), kConnectionLabelId);
    connectionLabel->setBuddy(connection_);
    connectionLayout->addWidget(connectionLabel, 3, 0, 1, 2);
    connectionLayout->addWidget(connection_, 4, 0, 1, 2);
    auto* userLabel = Named(new QLabel(QStringLiteral("&User name:")), kUserLabelId);
    userLabel->setBuddy(user_);
    auto* passwordLabel = Named(new QLabel(QStringLiteral("&Password:")), kPasswordLabelId);
    passwordLabel->setBuddy(password_);
    connectionLayout->addWidget(userLabel, 5, 0);
    connectionLayout->addWidget(user_, 5, 1);
    connectionLayout->addWidget(passwordLabel, 6, 0);
    connectionLayout->addWidget(password_, 6, 1);
    layout->addWidget(connection);
    auto* note = new QLabel(QStringLiteral(
        "Orders are sent by the Zentova Uploader. Choose when it sends them and how it reaches the Internet."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();

    // Any nonzero delay means sending at the set time; saving reduces it to 1.
    int sendMode = config_.uploadDelay != 0 ? 1 : 0;
    sendMode_->button(sendMode)->setChecked(true);
    // Checking a button in code does not emit idClicked, so the time field's initial state must be
    // set by hand, as must that of the connection fields further down.
    time_->setEnabled(sendMode == 1);
    user_->setText(ToQString(UnscrambledSetting(config_.dialUserName)));
    password_->setText(ToQString(UnscrambledSetting(config_.dialPassword)));
    int hour = 0;
    int minute = 0;
    ParseUploadTime(config_.uploadTime.CStr(), hour, minute);
    time_->setTime(QTime(hour, minute));
    connectionName_ = config_.uploadConnection.CStr();

    // An unknown stored mode is treated as manual.
    int dialMode = config_.dialMode == 1 || config_.dialMode == 2 ? config_.dialMode : 0;
    entries_ = LoadRasEntries();
    // The item data carries the index into entries_, which OnOK uses to get the original name
    // back.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        connection_->addItem(QString::fromStdString(entries_[i]), int(i));
    if (!entries_.empty()) {
        // MatchFixedString compares the whole name without regard to case. A connection no longer
        // in the phone book falls back to the first entry.
        int found = connection_->findText(QString::fromStdString(connectionName_), Qt::MatchFixedString);
        connection_->setCurrentIndex(found >= 0 ? found : 0);
    } else {
        // Dialling needs an entry to dial, so a stored mode of 1 or 2 is overridden and its
        // buttons are disabled; OK then saves mode 0.
        dialMode = 0;
        whenNeeded->setEnabled(false);
        always->setEnabled(false);
    }
    dialMode_->button(dialMode)->setChecked(true);
    // The controls are looked up from this page, so this comes after they have been placed in its
    // layouts.
    EnableConnection(dialMode != 0);

    connect(sendMode_, &QButtonGroup::idClicked, this, [this](int id) { time_->setEnabled(id == 1); });
    connect(dialMode_, &QButtonGroup::idClicked, this, [this](int id) { EnableConnection(id != 0); });
}

void QuelvarPrefsConnection::EnableConnection(bool enable)
{
    for (int id : kConnectionControls)
        if (QWidget* control = FindControl<QWidget>(this, id))
            control->setEnabled(enable);
}

bool QuelvarPrefsConnection::CheckValues()
{
    // Manual mode uses no credentials, so empty fields are acceptable there.
    if (dialMode_->checkedId() == 0)
        return true;
    if (user_->text().isEmpty()) {
        platform::ShowMessage(quelvarstrings::kUserNameMissing);
        user_->setFocus();
        return false;
    }
    if (password_->text().isEmpty()) {
        platform::ShowMessage(quelvarstrings::kPasswordMissing);
        password_->setFocus();
        return false;
    }
    return true;
}

void QuelvarPrefsConnection::OnOK()
{
    int index = connection_->currentIndex();
    // With an empty phone book nothing is selected, and connectionName_ keeps the name read from
    // the settings, so saving does not lose it.
    if (index < 0)
        return;
    std::size_t entry = std::size_t(connection_->itemData(index).toInt());
    if (entry < entries_.size())
        connectionName_ = entries_[entry];
}

void QuelvarPrefsConnection::SaveToConfig()
{
    char text[8];
    // Always 24-hour with leading zeros, whatever the field displays: 7:05 PM becomes "19:05", the
    // five-character form ParseUploadTime expects. The time is saved even when orders go out
    // immediately.
    std::snprintf(text, sizeof text, "%02d:%02d", time_->time().hour(), time_->time().minute());
    config_.uploadTime = text;
    config_.uploadDelay = sendMode_->checkedId() == 1 ? 1 : 0;
    config_.uploadConnection = connectionName_.c_str();
    // User name and password are scrambled again, mirroring the constructor, and are saved in
    // manual mode too, so they are still there when dialling is chosen later.
    config_.dialUserName = ScrambledSetting(ToGQString(user_->text()));
    config_.dialPassword = ScrambledSetting(ToGQString(password_->text()));
    int dialMode = dialMode_->checkedId();
    // Only modes 1 and 2 are stored as they are; anything else, including -1 for no checked
    // button, becomes 0.
    config_.dialMode = dialMode == 1 || dialMode == 2 ? dialMode : 0;
}
