#include "uploaddlg.h"

#include "sendwelltexts.h"

#include "resources/sendwellstrings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace sendwellstrings;

namespace {
QString Text(unsigned id) { return QString::fromStdString(SendwellString(id)); }
} // namespace

CUploadDlg::CUploadDlg(const std::string& path, const std::string& host, const std::string& email, int32_t timeOut,
                       QWidget* parent)
    : QDialog(parent), request_{path, host, email, timeOut}
{
    // Before the widgets: making and showing them (fonts above all) takes
    // longer than the authorisation and the FTP login together.
    OnOK();
    setWindowTitle(Text(kUploadTitle));
    setModal(true);
    auto* layout = new QGridLayout(this);
    auto* status = new QLabel(Text(kUploadStatus), this);
    status->setObjectName("status");
    layout->addWidget(status, 0, 0, 1, 3);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMinimumWidth(300);
    layout->addWidget(progress_, 1, 0, 1, 3);
    layout->addWidget(new QLabel(Text(kPercentLow), this), 2, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(Text(kPercentCompleted), this), 2, 1, Qt::AlignHCenter);
    layout->addWidget(new QLabel(Text(kPercentHigh), this), 2, 2, Qt::AlignRight);
    layout->addWidget(new QLabel(Text(kTimeLeftLabel), this), 3, 0, 1, 2);
    timeLeft_ = new QLabel(Text(kTimeLeftInitial), this);
    timeLeft_->setObjectName("timeLeft");
    layout->addWidget(timeLeft_, 3, 2, Qt::AlignRight);
    // The OK button only starts the work; nobody ever sees it.
    auto* ok = new QPushButton(Text(kUploadOk), this);
    ok->setObjectName("ok");
    ok->hide();
    connect(ok, &QPushButton::clicked, this, &CUploadDlg::OnOK);
    cancel_ = new QPushButton(Text(kUploadCancel), this);
    cancel_->setObjectName("cancel");
    cancel_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &CUploadDlg::reject);
    layout->addWidget(cancel_, 4, 1, Qt::AlignHCenter);
}

CUploadDlg::~CUploadDlg()
{
    if (worker_.joinable()) {
        cancelled_ = true;
        worker_.join();
    }
}

void CUploadDlg::OnOK()
{
    if (worker_.joinable())
        return;
    // The calls it queues run once the window's loop does; the widgets exist by then.
    worker_ = std::thread([this] {
        bool succeeded = RunUploadWork(request_, *this, error_);
        QMetaObject::invokeMethod(this, [this, succeeded] { OnWorkEnded(succeeded); }, Qt::QueuedConnection);
    });
}

void CUploadDlg::OnWorkEnded(bool succeeded)
{
    // The thread has nothing left to do; joining it makes its error text ours to read.
    worker_.join();
    outcome_ = succeeded ? Accepted : Rejected;
    // Ended before the window was run (another loop delivered the call): its run ends it.
    if (isVisible())
        done(outcome_);
}

void CUploadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (outcome_ >= 0)
        QMetaObject::invokeMethod(this, [this] { done(outcome_); }, Qt::QueuedConnection);
}

void CUploadDlg::reject() { cancelled_ = true; }

void CUploadDlg::closeEvent(QCloseEvent* event)
{
    cancelled_ = true;
    event->ignore();
}

void CUploadDlg::ShowProgress(int percent, long secondsLeft)
{
    QMetaObject::invokeMethod(
        this,
        [this, percent, secondsLeft] {
            progress_->setValue(percent);
            if (percent > 0)
                timeLeft_->setText(QString::fromStdString(FormatTimeLeft(secondsLeft)));
        },
        Qt::QueuedConnection);
}
