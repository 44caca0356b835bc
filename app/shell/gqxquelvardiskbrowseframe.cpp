/*
 * Brings the tree's choices and the Refresh command together in one reader of folders. Both end in
 * Read, which runs one reading at a time: a request arriving during a reading is parked in
 * pending_ and taken up by the loop of the outer call. Start readies the document and its look
 * before it makes the tree, whose reports end in that document.
 */
#include "gqxquelvardiskbrowseframe.h"

#include "browse/disk/gqxquelvardiskcontactsheet.h"
#include "browse/disk/gqxquelvardiskcontactsheetdocument.h"
#include "browse/model/browseshell.h"
#include "browse/tree/gqxdriveview.h"
#include "framework/settings/gqxbasicconfig.h"

#include <QMouseEvent>

#include <strings.h>

GQXQuelvarDiskBrowseFrame::GQXQuelvarDiskBrowseFrame()
    : GQXQuelvarBrowseFrame(new GQXQuelvarDiskContactSheetDocument, new GQXQuelvarDiskContactSheet)
{
    // The receiver gets the path first and the force flag second; OnTreeFolderChosen takes them
    // the other way round.
    treeDocument_.SetFolderReceiver([this](const std::string& path, bool force) { OnTreeFolderChosen(force, path); });
}

// The tree goes before its document (a member, gone before the widgets are).
GQXQuelvarDiskBrowseFrame::~GQXQuelvarDiskBrowseFrame() { delete tree_; }

// The cast holds because the constructor hands the base a document of exactly this type.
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
    // Without settings the sheet shows details.
    document->SetViewMode(settings && settings->GetThumbnailSize() == 1 ? GQXContactSheetDocument::kModeSmall
                                                                         : GQXContactSheetDocument::kModeDetails);
    tree_ = new GQXDriveView(&treeDocument_);
    SetTreeView(tree_);
    tree_->SelectFolder(folder.c_str());
}

void GQXQuelvarDiskBrowseFrame::OnTreeFolderChosen(bool reload, const std::string& folder)
{
    Read({reload, folder});
}

void GQXQuelvarDiskBrowseFrame::RefreshView()
{
    // The rebuilt tree reports its selection again, forced; the folder is read here.
    if (tree_)
        tree_->RefreshTree({}, false);
    Read({true, {}});
}

void GQXQuelvarDiskBrowseFrame::Read(Choice choice)
{
    // A nested call leaves its choice and returns, replacing an earlier one: if /b and then /c are
    // chosen while /a is read, only /c is taken up afterwards.
    if (reading_) {
        pending_ = std::move(choice);
        return;
    }
    GQXQuelvarDiskContactSheetDocument* document = DiskDocument();
    for (;;) {
        GQString shown;
        document->GetFolderPath(shown);
        // An empty folder stands for the shown one, so it is read only when reload is set.
        const bool same = choice.folder.empty() || strcasecmp(shown.CStr(), choice.folder.c_str()) == 0;
        if (choice.reload || !same) {
            reading_ = true;
            if (choice.folder.empty())
                document->RefreshFolder();
            else
                document->Open(GQString(choice.folder.c_str()), false);
            reading_ = false;
        }
        if (!pending_)
            return;
        // A choice of the folder just read needs no second reading.
        const std::string read = choice.folder.empty() ? shown.CStr() : choice.folder;
        // Emptying pending_ here lets the next round tell a new choice from this one. A forced /A
        // after a reading of /a loses its reload, so the next round reads nothing if /a is the
        // folder shown by then.
        choice = std::move(*pending_);
        pending_.reset();
        if (strcasecmp(read.c_str(), choice.folder.c_str()) == 0)
            choice.reload = false;
    }
}

void GQXQuelvarDiskBrowseFrame::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
