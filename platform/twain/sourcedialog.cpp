/*
 * Fills a form from the device's current options and writes the widgets' values back only when the
 * dialog is accepted. The constructor reads mode, resolution and area through the shared
 * SaneOptions reference, so that object must outlive the dialog. Both buttons end in done, which
 * runs Apply first, then closes the dialog, then calls the callback.
 */
#include "sourcedialog.h"

#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>

namespace platform::twain {

namespace {

// Text without a leading number gives 0, so such an option is shown as 0.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

} // namespace

SourceDialog::SourceDialog(SaneOptions& options, const QString& title, QWidget* parent,
                           std::function<void(bool)> answered)
    : QDialog(parent), options_(options), answered_(std::move(answered))
{
    setWindowTitle(title);
    auto* form = new QFormLayout;
    mode_ = new QComboBox(this);
    for (const std::string& choice : options_.Choices("mode"))
        mode_->addItem(QString::fromStdString(choice));
    // A value that is not among the choices leaves the selection where it was.
    mode_->setCurrentText(QString::fromStdString(options_.Get("mode")));
    mode_->setEnabled(mode_->count() > 0);
    form->addRow(ResourceText(quelvarstrings::kScanModeLabel), mode_);

    resolution_ = new QSpinBox(this);
    // The result of Range is ignored, so these limits stand wherever the call leaves dpi
    // untouched.
    OptionRange dpi {50, 1200};
    options_.Range("resolution", dpi);
    // The range must come before the value: a new spin box stops at 99 and would clamp 300.
    resolution_->setRange(int(dpi.minimum), int(dpi.maximum));
    resolution_->setValue(int(Number(options_.Get("resolution"))));
    resolution_->setEnabled(options_.Has("resolution"));
    form->addRow(ResourceText(quelvarstrings::kScanResolutionLabel), resolution_);

    // The area as the device keeps it (corners) shown as place and size.
    OptionRange x {0, 0}, y {0, 0};
    options_.Range("br-x", x);
    options_.Range("br-y", y);
    const double left = Number(options_.Get("tl-x")), top = Number(options_.Get("tl-y"));
    // Size is the far corner minus the near one: tl-x 10 and br-x 210 show as left 10, width 200.
    const double values[4] = {left, top, Number(options_.Get("br-x")) - left, Number(options_.Get("br-y")) - top};
    const double limits[4] = {x.maximum, y.maximum, x.maximum, y.maximum};
    const unsigned labels[4] = {quelvarstrings::kScanLeftLabel, quelvarstrings::kScanTopLabel,
                                quelvarstrings::kScanWidthLabel, quelvarstrings::kScanHeightLabel};
    for (int i = 0; i < 4; ++i) {
        area_[i] = new QDoubleSpinBox(this);
        area_[i]->setDecimals(1);
        area_[i]->setRange(0, limits[i]);
        area_[i]->setValue(values[i]);
        // The presence of br-x decides for all four boxes, which is why Apply tests just the
        // first.
        area_[i]->setEnabled(options_.Has("br-x"));
        form->addRow(ResourceText(labels[i]), area_[i]);
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ResourceText(quelvarstrings::kScan), QDialogButtonBox::AcceptRole)->setObjectName("sourceScan");
    buttons->addButton(ResourceText(quelvarstrings::kScanCancel), QDialogButtonBox::RejectRole)
        ->setObjectName("sourceCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SourceDialog::Apply()
{
    if (mode_->count() > 0)
        options_.Set("mode", mode_->currentText().toStdString());
    if (resolution_->isEnabled())
        options_.Set("resolution", std::to_string(resolution_->value()));
    if (area_[0]->isEnabled()) {
        // Turns place and size back into corners: left 10 and width 200 set br-x to 210.
        const double left = area_[0]->value(), top = area_[1]->value();
        // Corners: the far one first, so the near one never passes it.
        options_.Set("br-x", std::to_string(left + area_[2]->value()));
        options_.Set("br-y", std::to_string(top + area_[3]->value()));
        options_.Set("tl-x", std::to_string(left));
        options_.Set("tl-y", std::to_string(top));
    }
}

// accept, reject and closing the window all come through here, so the callback needs no other
// hook.
void SourceDialog::done(int result)
{
    if (result == Accepted)
        Apply();
    QDialog::done(result);
    if (answered_)
        answered_(result == Accepted);
}

} // namespace platform::twain
