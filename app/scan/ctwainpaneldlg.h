#pragma once
// The scanner panel: the customer picks a source and a file format and scans;
// every picture that arrives joins the order. While a format query or a scan
// is under way the panel is locked (source list, Scan and Cancel disabled); it
// unlocks once the source manager has closed again, which it checks when the
// query or the start of a scan returns, after each message of the source, and
// on a 100 ms timer. The panel cannot be closed while the manager is open.
#include "platform/twain/twainsource.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class GQPanelTwainAcquire;
class QComboBox;
class QPushButton;

class CTWAINPanelDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSourceBox = 18028;
    static constexpr int kFormatBox = 18029;
    static constexpr int kTimerId = 68229460;
    static constexpr int kTimerMs = 100;

    explicit CTWAINPanelDlg(QWidget* parent = nullptr);
    ~CTWAINPanelDlg() override;

    void OnSourceChanged();
    void OnScan();
    // The timer's work: unlock once the manager has closed.
    void OnTimer();

    QComboBox* SourceBox() const { return sources_; }
    QComboBox* FormatBox() const { return formats_; }
    QPushButton* ScanButton() const { return scan_; }
    QPushButton* CancelButton() const { return cancel_; }
    bool IsBusy() const { return busy_; }
    GQPanelTwainAcquire* Acquisition() const { return acquire_.get(); }

protected:
    // Every event goes to the enabled source first.
    bool event(QEvent* e) override;
    void reject() override;

private:
    void Lock();
    void Unlock();
    // Starts the timer and checks at once.
    void StartTimer();

    QComboBox* sources_ = nullptr;
    QComboBox* formats_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<std::string> names_;
    // The devices stay loaded while the panel is open: listing, the format
    // query and each scan open the manager anew.
    platform::twain::SourceProviderHold hold_;
    std::unique_ptr<GQPanelTwainAcquire> acquire_;
    bool busy_ = false;
    QTimer timer_;
};

// Command 33574: the panel, modal.
int RunTwainPanel(QWidget* parent);
