#pragma once
// The modal upload window of UploadFile: it starts working as soon as its
// modal loop runs, shows the percent sent and an estimate of the time left,
// and takes Cancel (button, Esc or close box) as a request that the transfer
// notices at its next piece; the window stays until the work ends.
#include "uploadwork.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CUploadDlg : public QDialog, private UploadObserver {
    Q_OBJECT
public:
    CUploadDlg(const std::string& path, const std::string& host, const std::string& email, int32_t timeOut,
               QWidget* parent = nullptr);

    // The failure's text after the window ended with Rejected (may be empty).
    const std::string& ErrorText() const { return work_.ErrorText(); }
    bool IsCancelRequested() const { return cancelled_; }

    // For the window's tests: the progress bar, the time field and Cancel.
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* TimeField() const { return timeLeft_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    // Cancel only asks; the work ends the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void OnOK();

private:
    void PumpEvents() override;
    bool IsCancelled() override { return cancelled_; }
    void ShowProgress(int percent, long secondsLeft) override;

    UploadWork work_;
    QProgressBar* progress_;
    QLabel* timeLeft_;
    QPushButton* cancel_;
    bool cancelled_ = false;
    bool started_ = false;
};
