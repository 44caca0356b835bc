#include "gqxquelvardiskbrowseframe.h"

#include "browseshell.h"
#include "gqxbasicconfig.h"
#include "gqxquelvardiskcontactsheet.h"
#include "gqxquelvardiskcontactsheetdocument.h"

#include <QMouseEvent>

#include <strings.h>

GQXQuelvarDiskBrowseFrame::GQXQuelvarDiskBrowseFrame()
    : GQXQuelvarBrowseFrame(new GQXQuelvarDiskContactSheetDocument, new GQXQuelvarDiskContactSheet)
{
}

GQXQuelvarDiskContactSheetDocument* GQXQuelvarDiskBrowseFrame::DiskDocument() const
{
    return static_cast<GQXQuelvarDiskContactSheetDocument*>(Document());
}

void GQXQuelvarDiskBrowseFrame::Start(const std::string& folder)
{
    PlaceColumns();
    GQXQuelvarDiskContactSheetDocument* document = DiskDocument();
    document->OnNewDocument();
    InitialUpdateFrame(document, true);
    const GQXBasicConfig* settings = CurrentBrowseShell().Settings();
    document->SetViewMode(settings && settings->GetThumbnailSize() == 1 ? GQXContactSheetDocument::kModeSmall
                                                                         : GQXContactSheetDocument::kModeDetails);
    // Until the folder tree is in place, the frame shows the folder itself.
    OnTreeFolderChosen(true, folder);
}

void GQXQuelvarDiskBrowseFrame::OnTreeFolderChosen(bool reload, const std::string& folder)
{
    GQXQuelvarDiskContactSheetDocument* document = DiskDocument();
    GQString shown;
    document->GetFolderPath(shown);
    if (!reload && strcasecmp(shown.CStr(), folder.c_str()) == 0)
        return;
    document->Open(GQString(folder.c_str()), false);
}

void GQXQuelvarDiskBrowseFrame::RefreshView() { DiskDocument()->RefreshFolder(); }

void GQXQuelvarDiskBrowseFrame::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
