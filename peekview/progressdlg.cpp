/*
 * Shows how far a library call has come and remembers a Cancel without stopping the call. The
 * click is delivered while events are dispatched, as PumpMessages does; reject then sets the flag
 * and hides the window, and Cancelled reports it afterwards.
 */
#include "progressdlg.h"

#include "ui_progressdlg.h"

#include "platform/system/clock.h"

#include <QCoreApplication>
#include <QPushButton>

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::ProgressDlg>())
{
    ui_->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    connect(ui_->cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::SetProgress(int done, int total)
{
    // The range is set only when the total changes, so later reports touch the value alone.
    if (ui_->bar->maximum() != total)
        ui_->bar->setRange(0, total);
    ui_->bar->setValue(done);
}

bool CProgressDlg::UpdateDue()
{
    const std::uint64_t now = platform::CurrentClock().TickMs();
    // After an update at 1000 ms, a call at 1039 gives false and one at 1040 gives true. updated_
    // lets the first call through whatever the clock reads.
    if (updated_ && now - lastUpdateMs_ < kUpdateIntervalMs)
        return false;
    updated_ = true;
    lastUpdateMs_ = now;
    return true;
}

int CProgressDlg::Value() const { return ui_->bar->value(); }
int CProgressDlg::Maximum() const { return ui_->bar->maximum(); }

void CProgressDlg::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void CProgressDlg::reject()
{
    // The library goes on to the end; the flag turns the result into a failure then.
    cancelled_ = true;
    hide();
}
