/*
 * Sets up the disk browser's views and catalog and carries out renaming. The rename command is
 * enabled for a single selected picture, and after an accepted dialog both views redraw that item.
 * Refresh goes through the shell to the visible browser.
 */
#include "gqxquelvardiskcontactsheetdocument.h"

#include "gqxquelvardiskcontactsheet.h"
#include "gqxquelvardiskcontactsheettable.h"
#include "gqxrenameimage.h"
#include "sheetcommands.h"

#include "browse/model/browseshell.h"
#include "browse/model/cdiskcatalogmanager.h"
#include "framework/settings/gqxbasicconfig.h"
#include "platform/docview/commandupdate.h"

#include <QAbstractScrollArea>

GQXQuelvarDiskContactSheetDocument::GQXQuelvarDiskContactSheetDocument()
{
    OnCommand(browse::kCmdRename, [this] { RenameSelected(); });
    OnUpdateCommand(browse::kCmdRename, [this](platform::CommandUpdate& u) { u.Enable(GetSelectedCount() == 1); });
    // The framework's close-file command does nothing in a browser.
    OnCommand(kCmdFileClose, [] {});
}

bool GQXQuelvarDiskContactSheetDocument::InitNewDocument()
{
    SetUpViews([] { return new GQXQuelvarDiskContactSheetTable; });
    GQXBasicConfig* settings = CurrentBrowseShell().Settings();
    // A thumbnail size of 1 starts with small thumbnails; other sizes, or no settings, start with
    // the details table.
    SetViewMode(settings && settings->GetThumbnailSize() == 1 ? kModeSmall : kModeDetails);
    return true;
}

const std::string& GQXQuelvarDiskContactSheetDocument::GetTypeName() const
{
    static const std::string none;
    return none;
}

void GQXQuelvarDiskContactSheetDocument::Refresh()
{
    CurrentBrowseShell().RefreshVisibleBrowser();
}

void GQXQuelvarDiskContactSheetDocument::CreateCatalogManager()
{
    // An existing catalog is kept, so calling this again does not replace it.
    if (!Catalog())
        SetCatalog(std::make_unique<CDiskCatalogManager>());
}

void GQXQuelvarDiskContactSheetDocument::RenameSelected()
{
    // Tested again because the method is public and can be called without the command's update
    // check; front() needs a selected item.
    if (GetSelectedCount() != 1)
        return;
    Item* item = Selection().front();
    GQXRenameImage dialog(item, GetGridView());
    if (dialog.exec() != QDialog::Accepted || dialog.GetNewPath().IsEmpty())
        return;
    // Either view may be missing, and both may still show the old name.
    for (GQXContactSheet* view : {GetDetailsView(), GetGridView()})
        if (view)
            view->InvalidateItem(item);
}
