/*
 * Lets the user pick a camera model and serial settings, using list positions directly as the
 * stored values. The constructor selects the stored positions, and SaveToConfig writes back those
 * that are valid. Models are grouped into camera types by CameraTypeOfModel, and the caller's
 * callback runs only when the saved type differs from the previous one.
 */
#include "quelvarprefscamera.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/gqxquelvarconfig.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These follow the "Auto" entry added first in the constructor, so the stored port is 0 for Auto
// and 1 to 4 for COM1 to COM4.
constexpr unsigned kPorts[] = {quelvarstrings::kPortCom1, quelvarstrings::kPortCom2, quelvarstrings::kPortCom3,
                               quelvarstrings::kPortCom4};
// Shifted by "Auto" in the same way: 9600 is stored as 1 and 115200 as 5, not as the speed itself.
constexpr unsigned kSpeeds[] = {quelvarstrings::kSpeed9600,   quelvarstrings::kSpeed19200,
                                quelvarstrings::kSpeed38400,  quelvarstrings::kSpeed57600,
                                quelvarstrings::kSpeed115200, quelvarstrings::kSpeed230400};
// The position is stored as installedCameraIndex and also decides the camera type, so any change
// of order or length must be matched in CameraTypeOfModel.
const char* const kModels[] = {"None",         "KESTRIN CAMERA", "AGFA e-Photo 1280", "AGFA e-Photo 1680",
                               "SANYO CAMERA", "EPSON CAMERA",   "KODAK CAMERA",      "Other (TWAIN DEVICE)"};
constexpr int kModelCount = int(std::size(kModels));

// Selects index when the list has it, otherwise nothing.
void Select(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); }

} // namespace

QuelvarPrefsCamera::QuelvarPrefsCamera(GQXQuelvarConfig& config, QWidget* parent) : QWidget(parent), config_(config)
{
    setWindowTitle(QStringLiteral("Camera Configuration"));
    model_ = Named(new QComboBox, kModelId);
    for (const char* model : kModels)
        model_->addItem(QString::fromLatin1(model));
    port_ = Named(new QComboBox, kPortId);
    port_->addItem(platform::ResourceText(quelvarstrings::kAuto));
    for (unsigned id : kPorts)
        port_->addItem(platform::ResourceText(id));
    speed_ = Named(new QComboBox, kSpeedId);
    speed_->addItem(platform::ResourceText(quelvarstrings::kAuto));
    for (unsigned id : kSpeeds)
        speed_->addItem(platform::ResourceText(id));

    auto* layout = new QVBoxLayout(this);
    auto* modelRow = new QFormLayout;
    modelRow->addRow(QStringLiteral("Camera Model:"), model_);
    layout->addLayout(modelRow);
    auto* group = new QGroupBox(QStringLiteral("Communications Settings"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Serial Port"), port_);
    form->addRow(QStringLiteral("Serial Speed"), speed_);
    layout->addWidget(group);
    layout->addStretch();

    // A stored value outside its list leaves the box without a selection, which SaveToConfig later
    // recognises and skips.
    Select(port_, config_.GetComPort());
    Select(speed_, config_.GetBaudRate());
    Select(model_, config_.installedCameraIndex);
}

int QuelvarPrefsCamera::CameraTypeOfModel(int model)
{
    if (model < 0 || model >= kModelCount)
        return -1;
    if (model == 0)
        return kNoCamera;
    // Models 1 to 5, KESTRIN through EPSON, share type 1; model 6, KODAK, is type 2, and the last
    // entry, 7, is kTwain.
    if (model <= 5)
        return 1;
    return model == 6 ? 2 : kTwain;
}

int QuelvarPrefsCamera::GetCameraType() const { return CameraTypeOfModel(model_->currentIndex()); }

void QuelvarPrefsCamera::SaveToConfig(const CreateCameraControl& createControl)
{
    // With nothing selected the old setting is kept, so an unlisted value survives OK unless the
    // user picks another.
    if (port_->currentIndex() >= 0)
        config_.SetComPort(port_->currentIndex());
    if (speed_->currentIndex() >= 0)
        config_.SetBaudRate(speed_->currentIndex());
    int type = GetCameraType();
    if (type < 0)
        return;
    config_.installedCameraIndex = model_->currentIndex();
    // Going from model 1 to model 4 changes only the stored index, as both are type 1; going from
    // 1 to 6 also stores type 2 and calls the callback.
    if (type != config_.GetInstalledCameraOcx()) {
        config_.SetInstalledCameraOcx(type);
        // An empty std::function throws when called, so a caller may pass none and have just the
        // type stored.
        if (createControl)
            createControl(type);
    }
}
