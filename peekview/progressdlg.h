#pragma once
// The progress window (dialog 103) shown while a picture is read or written:
// a bar of the library's rows done and a Cancel button. It is modal to the
// whole program, since events are dispatched while the library works: nothing
// else can be clicked or closed under a running call, yet Cancel still works.
#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class ProgressDlg;
}

class CProgressDlg : public QDialog {
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    bool Cancelled() const { return cancelled_; }
    // Shows done of total rows.
    void SetProgress(int done, int total);
    // Whether the bar should move and events go through now: on the first
    // report, then at most every kUpdateIntervalMs. A large picture reports
    // thousands of rows; repainting for each, or for each percent, cost more
    // than reading them, while this pace still moves the bar smoothly and
    // answers Cancel at once.
    bool UpdateDue();
    int Value() const;
    int Maximum() const;
    // Dispatches every waiting event, the dialog's own among them.
    static void PumpMessages();

protected:
    void reject() override;

private:
    static constexpr std::uint64_t kUpdateIntervalMs = 40;
    std::unique_ptr<Ui::ProgressDlg> ui_;
    bool cancelled_ = false;
    bool updated_ = false;
    std::uint64_t lastUpdateMs_ = 0;
};
