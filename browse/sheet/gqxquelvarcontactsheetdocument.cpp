/*
 * Keeps view mode and sort kind in step with the program settings and pairs the grid view with a
 * details table. A stored 0 means not chosen yet, so the first read takes the value from the
 * settings and later reads use the stored one. The setters go through the base class first and
 * then write the settings, when there are any.
 */
#include "gqxquelvarcontactsheetdocument.h"

#include "gqxcontactsheet.h"

#include "browse/model/browseshell.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/settings/gqxbasicconfig.h"

int GQXQuelvarContactSheetDocument::GetViewMode()
{
    if (StoredViewMode() == 0) {
        GQXBasicConfig* settings = CurrentBrowseShell().Settings();
        StoreViewMode(settings && settings->GetThumbnailSize() == 1 ? kModeSmall : kModeDetails);
    }
    return StoredViewMode();
}

void GQXQuelvarContactSheetDocument::SetViewMode(int mode)
{
    GQXContactSheetDocument::SetViewMode(mode);
    if (GQXBasicConfig* settings = CurrentBrowseShell().Settings())
        settings->SetThumbnailSize(mode == kModeSmall ? 1 : 2);
}

unsigned GQXQuelvarContactSheetDocument::GetSortKind()
{
    if (GQXContactSheetDocument::GetSortKind() == 0) {
        GQXBasicConfig* settings = CurrentBrowseShell().Settings();
        int stored = settings ? settings->GetThumbnailSort() : 0;
        // Without settings, or with a stored value outside 1 to 4 such as 7, the kind becomes 5.
        // It is never stored as 0, which would mean asking the settings again.
        StoreSortKind(stored >= 1 && stored <= 4 ? unsigned(stored) : 5);
    }
    return GQXContactSheetDocument::GetSortKind();
}

void GQXQuelvarContactSheetDocument::SetSortKind(unsigned kind)
{
    GQXContactSheetDocument::SetSortKind(kind);
    if (GQXBasicConfig* settings = CurrentBrowseShell().Settings())
        settings->SetThumbnailSort(kind >= 1 && kind <= 4 ? int(kind) : 5);
}

void GQXQuelvarContactSheetDocument::OnIdle()
{
    // The wait cursor only while a thumbnail is being made.
    if (ThumbnailRequests().empty() || !ThumbnailRequests().front())
        return;
    GQXWaitCursor wait;
    GQXContactSheetDocument::OnIdle();
}

void GQXQuelvarContactSheetDocument::SetUpViews(const std::function<GQXContactSheet*()>& makeTable)
{
    auto* grid = dynamic_cast<GQXContactSheet*>(GetFirstView());
    SetGridView(grid);
    // A first view that is missing or of another type ends here, with a null grid and no table
    // made.
    if (!grid)
        return;
    GQXContactSheet* table = makeTable();
    table->setParent(grid->parentWidget());
    table->setObjectName(QString::number(kDetailsControlId));
    table->setEnabled(false);
    table->hide();
    AddView(table);
    table->SetDocument(this);
    grid->SetDocument(this);
    SetDetailsView(table);
}
