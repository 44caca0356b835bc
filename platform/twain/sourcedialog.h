#pragma once
// The dialog a SANE source shows when it is enabled: the device's scan mode,
// resolution and area, with Scan and Cancel. It does not run modally: the
// application's own window stays live, and the answer reaches the source
// through a callback (which posts it to the application as an event).
#include "saneoptions.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace platform::twain {

class SourceDialog : public QDialog {
    Q_OBJECT
public:
    // answered(true) after Scan has set the options, answered(false) on Cancel or close.
    SourceDialog(SaneOptions& options, const QString& title, QWidget* parent, std::function<void(bool)> answered);

    QComboBox* ModeBox() const { return mode_; }
    QSpinBox* ResolutionBox() const { return resolution_; }
    // Left, top, width and height in millimetres.
    QDoubleSpinBox* AreaBox(int i) const { return area_[i]; }

protected:
    void done(int result) override;

private:
    void Apply();

    SaneOptions& options_;
    std::function<void(bool)> answered_;
    QComboBox* mode_ = nullptr;
    QSpinBox* resolution_ = nullptr;
    QDoubleSpinBox* area_[4] {};
};

} // namespace platform::twain
