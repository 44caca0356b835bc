#pragma once
// The progress window (dialog 103) shown while a picture is read or written:
// a bar of the library's rows done and a Cancel button. It is modal to the
// whole program, since events are dispatched while the library works: nothing
// else can be clicked or closed under a running call, yet Cancel still works.
#include <QDialog>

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
    int Value() const;
    int Maximum() const;
    // Dispatches every waiting event, the dialog's own among them.
    static void PumpMessages();

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::ProgressDlg> ui_;
    bool cancelled_ = false;
};
