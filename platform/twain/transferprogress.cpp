#include "transferprogress.h"

#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace platform::twain {

namespace {

// Short scans show no window; long ones show it after this long.
constexpr qint64 kShowAfterMs = 500;
// How often the window is updated and other windows get their turn.
constexpr qint64 kUpdateEveryMs = 50;

} // namespace

TransferProgress::TransferProgress(QWidget* parent, QString title, int rows)
    : parent_(parent), title_(std::move(title)), rows_(rows)
{
    started_.start();
}

TransferProgress::~TransferProgress() { delete window_; }

void TransferProgress::Rows(int done)
{
    const qint64 now = started_.elapsed();
    if (rows_ <= 0 || now - lastUpdate_ < kUpdateEveryMs || (!window_ && now < kShowAfterMs))
        return;
    lastUpdate_ = now;
    if (!window_) {
        window_ = new QProgressDialog(parent_);
        window_->setObjectName("transferProgress");
        window_->setWindowTitle(title_);
        window_->setCancelButton(nullptr);
        window_->setRange(0, rows_);
        window_->setMinimumDuration(0);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->show();
    }
    window_->setLabelText(ResourceText(quelvarstrings::kScanningRow).arg(done).arg(rows_));
    window_->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform::twain
