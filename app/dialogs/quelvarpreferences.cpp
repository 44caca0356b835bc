/*
 * Puts the three preference pages into one tabbed dialog and controls when their values reach the
 * settings. OK goes through accept, which lets the Upload page veto closing and then fix its
 * connection choice; only after exec has returned Accepted does Run have the pages save.
 * RunPreferences wraps this for one use of the dialog, then stores the upload settings and
 * notifies the uploader link.
 */
#include "quelvarpreferences.h"

#include "quelvarprefsconnection.h"
#include "quelvarprefsgeneral.h"

#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/ordersendshell.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

QuelvarPreferences::QuelvarPreferences(GQXQuelvarConfig& config, Page first, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(platform::ResourceText(quelvarstrings::kPreferencesCaption));
    pages_ = new QTabWidget;
    general_ = new QuelvarPrefsGeneral(config);
    camera_ = new QuelvarPrefsCamera(config);
    connection_ = new QuelvarPrefsConnection(config);
    // The tabs must be added in the order of the Page enum, since first is used directly as a tab
    // index. Each page sets its window title in its constructor, and that title becomes the tab
    // label.
    for (QWidget* page : {static_cast<QWidget*>(general_), static_cast<QWidget*>(camera_),
                          static_cast<QWidget*>(connection_)})
        pages_->addTab(page, page->windowTitle());
    pages_->setCurrentIndex(first);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so this connection reaches the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
}

void QuelvarPreferences::accept()
{
    if (!connection_->CheckValues()) {
        pages_->setCurrentWidget(connection_);
        return;
    }
    // Has to run before the dialog closes, because SaveToConfig later writes the connection name
    // that OnOK picks.
    connection_->OnOK();
    QDialog::accept();
}

bool QuelvarPreferences::Run(const QuelvarPrefsCamera::CreateCameraControl& createControl)
{
    if (exec() != Accepted)
        return false;
    general_->SaveToConfig();
    camera_->SaveToConfig(createControl);
    connection_->SaveToConfig();
    return true;
}

bool RunPreferences(GQXQuelvarConfig& config, bool onCameraPage, UploaderLink* link,
                    const QuelvarPrefsCamera::CreateCameraControl& createControl, QWidget* parent)
{
    QuelvarPreferences sheet(config, onCameraPage ? QuelvarPreferences::kCameraPage : QuelvarPreferences::kGeneralPage,
                             parent);
    if (!sheet.Run(createControl))
        return false;
    // Saving comes first, so the new values have been handed to the store before the link hears of
    // the change.
    config.SaveUploadSettings();
    if (link)
        link->UploadOptionsChanged();
    return true;
}
