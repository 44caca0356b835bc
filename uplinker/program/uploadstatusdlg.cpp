#include "uploadstatusdlg.h"

#include "uplinkerapp.h"
#include "uplinkericons.h"

#include "framework/text/dateformat.h"
#include "framework/text/gqstring.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/uplinkerstrings.h"
#include "uplinker/uploadengine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace uplinkerstrings;

namespace {

using platform::ResourceText;

// A dialog's texts: its caption is the string of its id, its controls' texts
// the strings numbered dialog id x 100 + control id; the labels beside the
// fields come after those of the fields' ids.
QString ControlText(unsigned control) { return ResourceText(CUploadStatusDlg::kDialogId * 100 + control); }

const unsigned kFields[] = {CUploadStatusDlg::kStatusField, CUploadStatusDlg::kOrdersReadyField,
                            CUploadStatusDlg::kNextUploadField, CUploadStatusDlg::kConnectionField,
                            CUploadStatusDlg::kLastErrorField};

} // namespace

CUploadStatusDlg::CUploadStatusDlg(CUploadEngine* engine, CUplinkerApp* app) : engine_(engine), app_(app)
{
    // A window of its own on the task bar.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(ResourceText(kDialogId));
    setWindowIcon(UplinkerIcon(2));
    auto* grid = new QGridLayout;
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(new QLabel(ControlText(kFields[row] + 100), this), row, 0);
        fields_[row] = new QLineEdit(this);
        fields_[row]->setReadOnly(true);
        fields_[row]->setMinimumWidth(320);
        grid->addWidget(fields_[row], row, 1);
    }
    viewLog_ = new QPushButton(ControlText(kViewLogButton), this);
    close_ = new QPushButton(ControlText(kCloseButton), this);
    close_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(viewLog_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(viewLog_, &QPushButton::clicked, this, [this] {
        if (app_)
            app_->ShowLogReport();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { OnRefreshTick(); });
    refresh_.start();
    Update();
}

CUploadStatusDlg::~CUploadStatusDlg()
{
    if (app_)
        app_->StatusWindowClosed();
}

void CUploadStatusDlg::reject()
{
    // "Close", Escape and the window's close box end the window for good.
    refresh_.stop();
    hide();
    deleteLater();
}

QLineEdit* CUploadStatusDlg::Field(unsigned field) const
{
    for (int i = 0; i < 5; ++i)
        if (kFields[i] == field)
            return fields_[i];
    return nullptr;
}

QString CUploadStatusDlg::FieldText(unsigned field) const
{
    QLineEdit* edit = Field(field);
    return edit ? edit->text() : QString();
}

CUploadStatusDlg::Facts CUploadStatusDlg::Facts::Of(const CUploadEngine& engine)
{
    return {engine.State(),      engine.ReadyCount(),          engine.UploadDelay(),      engine.NextUploadTime(),
            engine.DialMode(),   engine.ConnectionName().CStr(), engine.LastErrorText().CStr(),
            engine.RetryPending()};
}

std::array<QString, 5> CUploadStatusDlg::FieldTexts(const Facts& facts)
{
    QString status;
    switch (facts.state) {
    case CUploadEngine::kIdle:
        status = ResourceText(facts.readyCount > 0 ? kWaitingPending : kWaiting);
        break;
    case CUploadEngine::kUploading:
        status = ResourceText(kUploading);
        break;
    case CUploadEngine::kDownloadingUpdates:
        status = ResourceText(kDownloadingUpdates);
        break;
    default:
        status = ResourceText(kUnknownState);
        break;
    }
    // After a failed session the next try is at a time, also when orders otherwise leave as they come.
    QString nextUpload = ResourceText(kWhenGenerated);
    if (facts.uploadDelay || facts.retryPending) {
        struct tm local {};
        ::localtime_r(&facts.nextUpload, &local);
        nextUpload = QString::fromUtf8(FormatDate(local, kDateShort).CStr()) + "  " +
                     QString::fromUtf8(FormatTime(local, kTimeNoSeconds).CStr());
    }
    QString connection = ResourceText(kDirectConnection);
    if (facts.dialMode == CUploadEngine::kActiveOrDial) {
        GQString text;
        text.Format(kOrActiveConnection, facts.connectionName.c_str());
        connection = QString::fromUtf8(text.CStr());
    } else if (facts.dialMode == CUploadEngine::kNamedEntryOnly) {
        connection = QString::fromStdString(facts.connectionName);
    }
    return {status, QString::number(facts.readyCount), nextUpload, connection, QString::fromStdString(facts.lastError)};
}

void CUploadStatusDlg::Update()
{
    if (!engine_)
        return;
    std::array<QString, 5> texts = FieldTexts(Facts::Of(*engine_));
    for (int i = 0; i < 5; ++i) {
        const QString& text = texts[static_cast<std::size_t>(i)];
        if (fields_[i]->text() == text)
            continue; // a refresh leaves a field the user scrolled alone
        fields_[i]->setText(text);
        // A text longer than its field shows its beginning, and whole as a tip.
        fields_[i]->setCursorPosition(0);
        fields_[i]->setToolTip(text);
    }
}
