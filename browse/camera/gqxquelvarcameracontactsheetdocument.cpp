/*
 * Runs the camera browser's commands on the pictures of one folder. Editing takes each selected
 * picture through DownloadItem into a staging folder, gives it a name, opens a clone in an editor
 * and then removes the staged file. The camera is fetched from the shell when needed, and the
 * catalog is created once over it.
 */
#include "gqxquelvarcameracontactsheetdocument.h"

#include "ccameracatalogmanager.h"
#include "gqxcameractrl.h"
#include "gqxcameradocfile.h"
#include "gqxquelvarcameracontactsheet.h"
#include "gqxquelvarcameracontactsheettable.h"

#include "browse/model/browseshell.h"
#include "browse/model/cameradropplace.h"
#include "browse/model/downloadname.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "framework/text/gqpathstring.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/filetyperegistry.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <sys/stat.h>

#include <cstdio>

GQXQuelvarCameraContactSheetDocument::GQXQuelvarCameraContactSheetDocument()
{
    OnCommand(kCmdDelete, [this] { DeleteSelectedPictures(); });
    // The framework's close-file command does nothing in a browser.
    OnCommand(kCmdFileClose, [] {});
}

bool GQXQuelvarCameraContactSheetDocument::InitNewDocument()
{
    SetUpViews([] { return new GQXQuelvarCameraContactSheetTable; });
    SetViewMode(kModeSmall);
    return true;
}

const std::string& GQXQuelvarCameraContactSheetDocument::GetTypeName() const
{
    // The function returns a reference, so the string has to outlive the call.
    static const std::string none;
    return none;
}

void GQXQuelvarCameraContactSheetDocument::Refresh() { CurrentBrowseShell().RefreshVisibleBrowser(); }

void GQXQuelvarCameraContactSheetDocument::CreateCatalogManager()
{
    // An existing catalog is kept, together with the camera it was made for.
    if (!Catalog())
        SetCatalog(std::make_unique<CQuelvarCameraCatalogManager>(CurrentBrowseShell().GetCameraProxy()));
}

void GQXQuelvarCameraContactSheetDocument::DeleteSelectedPictures()
{
    GQXCameraCtrl* camera = CurrentBrowseShell().GetCameraProxy();
    // Without a camera there is no card to ask, and the deletion goes ahead to DeleteSelected.
    if (camera && camera->SmartMediaProtected()) {
        platform::ShowMessage(quelvarstrings::kCardWriteProtected);
        return;
    }
    DeleteSelected();
    Reload();
}

int GQXQuelvarCameraContactSheetDocument::DownloadItem(const std::string& folder, GQXCameraDocFile& item,
                                                       GQXProgress& progress, std::string& path)
{
    GQString name;
    if (int r = item.GetCopyName(name))
        return r;
    // Set before the download, so path holds a name even when a later step fails; callers must go
    // by the result.
    path = folder + name.CStr();
    GQPathString target(path.c_str());
    progress.SetText(platform::FormatResourceString(quelvarstrings::kDownloadingImage, {target.GetFileName()}).c_str());
    GQXProgress inner(GQXUIContext::GetCurrent());
    // Two steps: one for fetching from the camera, one for writing to disk.
    inner.SetRange(0, 2);
    GQXFile* file = nullptr;
    int r = item.DownloadAsJPEG(&file, GQXUIContext::GetCurrent());
    // Takes ownership before the result is looked at, so a file handed over by a failed download
    // is freed too.
    std::unique_ptr<GQXFile> downloaded(file);
    inner.Step(1);
    if (r != 0) {
        CurrentBrowseShell().ReportCameraError(r);
        return r;
    }
    if (!downloaded || !CopyFileToDisk(*downloaded, target)) {
        platform::ShowMessage(quelvarstrings::kPictureNotWritten);
        // A failed copy may leave part of a file behind.
        std::remove(path.c_str());
        return 1;
    }
    ::chmod(path.c_str(), 0600);
    inner.Step(1);
    return 0;
}

bool GQXQuelvarCameraContactSheetDocument::GetItemDownloadName(GQXCameraDocFile& item, GQString& name)
{
    item.GetCopyName(name);
    // Taken before a name is made up, because PIC0 in front would make even a missing name look
    // found.
    bool found = !name.IsEmpty();
    GQXCameraCtrl* camera = item.Control();
    // For a camera without file names, 0012 becomes PIC00012.JPG.
    if (camera && !camera->CameraSupportsFilename()) {
        GQString made("PIC0");
        made += name;
        made += ".JPG";
        name = made;
    }
    return found;
}

void GQXQuelvarCameraContactSheetDocument::EditSelectedItems()
{
    GQXProgress progress(GQXUIContext::GetCurrent());
    std::string folder = CurrentBrowseShell().GetCameraDownloadFolder();
    if (GetSelectedCount() == 0)
        return;
    progress.SetRange(0, GetSelectedCount());
    // The downloads wait in a folder of their own that no other user can read.
    std::string private_ = MakeCameraStagingFolder();
    if (private_.empty())
        return;
    // Loops over a copy, so a selection that changes while pictures are opened does not disturb
    // the loop.
    for (Item* selected : std::vector<Item*>(Selection())) {
        auto* item = dynamic_cast<GQXCameraDocFile*>(selected);
        if (!item)
            continue;
        std::string written;
        if (DownloadItem(private_, *item, progress, written) != 0)
            continue; // a failed download opens nothing, not even an older file of that name
        GQString name;
        bool named = false;
        // Up to three tries at getting a name. A picture still unnamed is not opened, but its
        // staged file is removed all the same.
        for (int attempt = 0; attempt < 3 && !named; ++attempt)
            named = GetItemDownloadName(*item, name);
        if (named) {
            GQXDiskFile file {GQPathString(written.c_str())};
            // The editor gets its own clone, with the download folder and name as its path instead
            // of the staged one. The mask keeps the upper 16 bits of the format id: 0x00120034
            // becomes 0x00120000.
            if (auto document = CreateDocumentFile(&file, FileTypePictureMask, true, true))
                if (std::unique_ptr<GQXDocumentFile> copy {document->Clone()})
                    CurrentBrowseShell().OpenNewForEditing(std::move(copy), document->GetFormatId() & 0xFFFF0000u,
                                                           folder + name.CStr());
        }
        // rmdir below removes only an empty folder, so each staged file has to go first.
        std::remove(written.c_str());
        progress.Step(1);
    }
    ::rmdir(private_.c_str());
}

int GQXQuelvarCameraContactSheetDocument::MakeDownloadFileName(const std::string& folder, int offset, GQString& name,
                                                               const std::string& extension)
{
    std::string made;
    // The leading :: reaches the free function; without it the name would mean this member. On
    // failure name is left unchanged.
    int r = ::MakeDownloadFileName(folder, offset, made, extension);
    if (r == 0)
        name = made.c_str();
    return r;
}
