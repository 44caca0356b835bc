/*
 * Shows two on/off settings as check boxes, read once in the constructor and written back only
 * when SaveToConfig is called, so edits stay in the widgets until then.
 */
#include "quelvarprefsgeneral.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/gqxquelvarconfig.h"

#include <QCheckBox>
#include <QVBoxLayout>

QuelvarPrefsGeneral::QuelvarPrefsGeneral(GQXQuelvarConfig& config, QWidget* parent)
    : QWidget(parent), config_(config)
{
    setWindowTitle(QStringLiteral("General Preferences"));
    auto* layout = new QVBoxLayout(this);
    backup_ = Named(new QCheckBox(QStringLiteral("Backup camera -> order downloads")), kBackupId);
    gettingStarted_ = Named(new QCheckBox(QStringLiteral("Display Getting Started Window")), kGettingStartedId);
    layout->addWidget(backup_);
    layout->addWidget(gettingStarted_);
    layout->addStretch();
    // The settings are numbers: any nonzero value shows as checked, and saving brings it back to
    // exactly 1.
    backup_->setChecked(config_.cameraDownloadBackup != 0);
    gettingStarted_->setChecked(config_.showPricingAtStartup != 0);
}

void QuelvarPrefsGeneral::SaveToConfig()
{
    config_.cameraDownloadBackup = backup_->isChecked() ? 1 : 0;
    config_.showPricingAtStartup = gettingStarted_->isChecked() ? 1 : 0;
}
