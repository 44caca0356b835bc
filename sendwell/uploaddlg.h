#pragma once
// The modal upload window of UploadFile. Its work (authorisation, transfer,
// marker) starts on a thread of its own as the window is made, so the
// window's set-up and painting never hold up the transfer; the percent sent
// and an estimate of the time left come back to the window as queued calls.
// Cancel (button, Esc or close box) only raises a flag that the transfer
// reads at its next piece; the window stays until the work ends.
#include "uploadrun.h"

#include <QDialog>

#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

class CUploadDlg : public QDialog, private UploadObserver {
    Q_OBJECT
public:
    CUploadDlg(const std::string& path, const std::string& host, const std::string& email, int32_t timeOut,
               QWidget* parent = nullptr);
    // A window never run asks its work to stop and waits for it.
    ~CUploadDlg() override;

    // The failure's text after the window ended with Rejected (may be empty).
    const std::string& ErrorText() const { return error_; }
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
    // Starts the work (once).
    void OnOK();

private:
    // Called on the work's thread.
    bool IsCancelled() override { return cancelled_; }
    void ShowProgress(int percent, long secondsLeft) override;

    // On the window's thread once the work has ended.
    void OnWorkEnded(bool succeeded);

    UploadRequest request_;
    // Written by the work's thread; read once it has been joined.
    std::string error_;
    QProgressBar* progress_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::thread worker_;
    // The work's answer once it has ended; -1 while it runs.
    int outcome_ = -1;
};
