#pragma once
// The modeless mechanics of a progress dialog: it disables its owner (the main
// window) while it exists, lets pending events run at every report so the
// program stays responsive, and keeps the user's cancel request. Cancel and
// Escape only set the flag: the operation decides when to stop. Enter does nothing.
#include "gqxprogressdialog.h"

#include <QDialog>
#include <QPointer>

class GQCProgressDlgBase : public QDialog, public GQXProgressDialog {
public:
    GQCProgressDlgBase();
    ~GQCProgressDlgBase() override;

    // Disables owner (null: the main window) and builds the dialog hidden; false
    // when it cannot be built (the owner is enabled again).
    virtual bool CreateFromTemplate(unsigned templateId, QWidget* owner);
    virtual bool CreateDialog(QWidget* owner) = 0;
    bool Create() override { return CreateDialog(nullptr); }

    bool IsCancelled() override;
    void SetText(int level, const char* text) override {}
    void SetLevelPercent(int level, int percent) override { PumpMessages(); }
    void SetPercent(int percent) override { PumpMessages(); }
    void SetBusy(int level) override {}
    void BusyTick(int level) override { PumpMessages(); }
    void Show() override { show(); }
    void Hide() override { hide(); }
    virtual void ReenableOwner();
    virtual void PumpMessages();

    void accept() override {}
    void reject() override { cancelRequested_ = true; }

protected:
    // Lays out the dialog's controls; false when it cannot.
    virtual bool BuildControls(unsigned templateId) = 0;

private:
    bool cancelRequested_ = false;
    bool ownerDisabled_ = false;
    QPointer<QWidget> owner_;
};
