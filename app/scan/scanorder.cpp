/*
 * Turns a scanned picture into an item of the browse shell's order sheet. SaveAcquiredPicture
 * writes a picture held in memory as a numbered JPEG in the download folder and hands its path to
 * JoinOrder, which also serves files already on disk. JoinOrder checks the picture limit, lets
 * AddToOrder move or copy the file, then clears the download unless backups are kept. The shell is
 * asked again on every call, so nothing is remembered between pictures.
 */
#include "scanorder.h"

#include "scanwriters.h"

#include "app/orders/gqxquelvarconfig.h"
#include "browse/disk/sheetcommands.h"
#include "browse/model/browseshell.h"
#include "browse/model/downloadname.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "platform/files/fileio.h"
#include "platform/files/folders.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace scan {

std::string DownloadFolder()
{
    std::string folder = CurrentBrowseShell().GetCameraDownloadFolder();
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::current_path(error).string() + "/Download/";
        platform::MakeFolders(folder);
    } else if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool KeepsDownloads()
{
    // A missing or different settings object counts as "keep", so a download is deleted only on an
    // explicit 0.
    auto* config = dynamic_cast<GQXQuelvarConfig*>(CurrentBrowseShell().Settings());
    return !config || config->cameraDownloadBackup != 0;
}

namespace {

// The second argument of AddPicture asks the sheet for its own copy; it is false only once the
// file already lies under the order's name.
bool AddToOrder(BrowseOrderSheet& sheet, const std::string& path, bool keep)
{
    // An empty target means "copy": the file is to be kept, or the sheet named no place for it.
    const std::string target = keep ? std::string() : sheet.MakePictureName(path);
    // A rename instead of copying (and syncing) the whole picture and deleting it;
    // a copy where the order folder is on another file system.
    if (target.empty() || target == path || !platform::MoveToNewName(path, target))
        return sheet.AddPicture(GQString(path.c_str()), true);
    if (sheet.AddPicture(GQString(target.c_str()), false))
        return true;
    std::remove(target.c_str()); // refused: it goes as the download would have
    return false;
}

} // namespace

bool JoinOrder(const std::string& path)
{
    const bool keep = KeepsDownloads();
    bool added = false;
    if (BrowseOrderSheet* sheet = CurrentBrowseShell().GetOrderSheet()) {
        const bool promotion = CurrentBrowseShell().IsPromotionActive();
        const int limit = promotion ? browse::kPromotionLimit : browse::kOrderLimit;
        // An order already at its limit gives an excess of 1, and that number goes into the
        // message.
        if (const int excess = sheet->ItemCount() + 1 - limit; excess > 0) {
            platform::ShowMessage(promotion ? quelvarstrings::kPromotionLimit : quelvarstrings::kOrderLimit,
                                  {std::to_string(excess)});
        } else {
            added = AddToOrder(*sheet, path, keep);
            sheet->Refresh();
        }
    }
    // This also runs without a sheet, beyond the limit and after a refusal, so with backups off
    // the download goes even when nothing joined.
    if (!keep)
        std::remove(path.c_str()); // nothing left there once moved
    return added;
}

bool SaveAcquiredPicture(GQXImage* picture)
{
    const std::string folder = DownloadFolder();
    std::string name;
    if (!picture || MakeDownloadFileName(folder, 0, name, ".jpg") != 0)
        return false;
    const std::string path = folder + name;
    std::unique_ptr<GQXDocumentFile> document(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    auto* jpeg = dynamic_cast<GQXImageDocFile*>(document.get());
    // A failed write returns before JoinOrder, so the order never sees an unfinished file.
    if (!jpeg || WritePictureFile(*jpeg, *picture, path) != 0)
        return false;
    return JoinOrder(path);
}

} // namespace scan
