#pragma once
// The progress dialog: status text, progress bar, percentage, and for
// operations that cannot measure their progress an animated busy bar (a flat
// line with a two-peak pulse that moves one percent every second tick).
#include "gqcprogressdlgbase.h"

class QLabel;
class QProgressBar;
class QPushButton;

class GQCProgressDlg : public GQCProgressDlgBase {
public:
    static constexpr unsigned kTemplateId = 8012;
    static constexpr unsigned kCancelControl = 2;

    GQCProgressDlg();

    bool CreateDialog(QWidget* owner) override { return CreateFromTemplate(kTemplateId, owner); }
    void SetText(int level, const char* text) override;
    void SetPercent(int percent) override;
    void SetBusy(int level) override;
    void BusyTick(int level) override;

    // Draws the busy figure of width w, height h at position (0..100).
    static void DrawBusyFigure(QPainter& painter, int w, int h, int position);

    int BusyPosition() const { return busyPosition_; }
    QString PercentText() const;
    QString StatusText() const;
    int BarValue() const;

protected:
    bool BuildControls(unsigned templateId) override;

private:
    class BusyBar;

    QLabel* status_ = nullptr;
    QLabel* percent_ = nullptr;
    QProgressBar* bar_ = nullptr;
    BusyBar* busyBar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int lastPercent_ = -1;
    int busyCounter_ = -1;
    int busyPosition_ = 0;
    static constexpr int kBusyStep = 1;
    static constexpr int kBusyDivisor = 2;
};
