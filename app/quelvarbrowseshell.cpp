/*
 * Forwards each call to the application object behind app_ and hands its answer back unchanged.
 * The shell keeps no state beyond that reference, so the application has to outlive it.
 */
#include "quelvarbrowseshell.h"

#include "quelvarapplication.h"

#include "browse/sheet/gqxcontactsheetdocument.h"
#include "imagefiles/gqxdocumentfile.h"

void QuelvarBrowseShell::SetStatusText(int pane, const std::string& text) { app_.SetStatusText(pane, text); }

bool QuelvarBrowseShell::OpenForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family)
{
    // A unique_ptr cannot be copied, so the file is moved on and the shell holds nothing
    // afterwards.
    return app_.OpenForEditing(std::move(file), family);
}

void QuelvarBrowseShell::RefreshVisibleBrowser() { app_.OnRefresh(); }

BrowseOrderSheet* QuelvarBrowseShell::GetOrderSheet() { return app_.GetOrderSheet(); }

bool QuelvarBrowseShell::IsPromotionActive() const { return app_.IsPromotionActive(); }

std::vector<int32_t> QuelvarBrowseShell::DiskDetailsColumns() const { return app_.DiskDetailsColumns(); }

GQXBasicConfig* QuelvarBrowseShell::Settings() { return app_.Config(); }

ContactSheetModel* QuelvarBrowseShell::GetDiskDocument() { return app_.GetDiskBrowserDocument(); }

void QuelvarBrowseShell::BackupCameraDownload(const std::string& path) { app_.BackupCameraDownload(path); }

GQXPrintDialog* QuelvarBrowseShell::CreatePrintDialog() { return app_.CreatePrintDialog(); }

void QuelvarBrowseShell::ShowProperties(GQXDocumentFile& item) { app_.ShowProperties(item); }
// Null while no camera control exists. CreateCameraControl destroys the old control before it
// makes a new one, so the pointer must not be kept across a change of camera model.
GQXCameraCtrl* QuelvarBrowseShell::GetCameraProxy() { return app_.GetCameraProxy(); }
