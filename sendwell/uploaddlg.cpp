#include "uploaddlg.h"

#include "sendwellstrings.h"
#include "sendwelltexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace sendwellstrings;

namespace {
QString Text(unsigned id) { return QString::fromStdString(SendwellString(id)); }
} // namespace

CUploadDlg::CUploadDlg(const std::string& path, const std::string& host, const std::string& email, int32_t timeOut,
                       QWidget* parent)
    : QDialog(parent), work_(path, host, email, timeOut)
{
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

void CUploadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The work starts once the modal loop runs, as if OK had been posted.
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, &CUploadDlg::OnOK);
    }
}

void CUploadDlg::reject() { cancelled_ = true; }

void CUploadDlg::closeEvent(QCloseEvent* event)
{
    cancelled_ = true;
    event->ignore();
}

void CUploadDlg::OnOK() { done(work_.Run(*this) ? Accepted : Rejected); }

void CUploadDlg::PumpEvents() { QCoreApplication::processEvents(); }

void CUploadDlg::ShowProgress(int percent, long secondsLeft)
{
    progress_->setValue(percent);
    if (percent > 0)
        timeLeft_->setText(QString::fromStdString(FormatTimeLeft(secondsLeft)));
}
