#include "scanorder.h"

#include "browseshell.h"
#include "downloadname.h"
#include "folders.h"
#include "gqxjpegimagedocfile.h"
#include "gqxquelvarconfig.h"
#include "messagebox.h"
#include "quelvarstrings.h"
#include "scanwriters.h"
#include "sheetcommands.h"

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
    auto* config = dynamic_cast<GQXQuelvarConfig*>(CurrentBrowseShell().Settings());
    return !config || config->cameraDownloadBackup != 0;
}

bool AddToOrder(const std::string& path)
{
    BrowseOrderSheet* sheet = CurrentBrowseShell().GetOrderSheet();
    if (!sheet)
        return false;
    const bool promotion = CurrentBrowseShell().IsPromotionActive();
    const int limit = promotion ? browse::kPromotionLimit : browse::kOrderLimit;
    if (const int excess = sheet->ItemCount() + 1 - limit; excess > 0) {
        platform::ShowMessage(promotion ? quelvarstrings::kPromotionLimit : quelvarstrings::kOrderLimit,
                              {std::to_string(excess)});
        return false;
    }
    const bool added = sheet->AddPicture(GQString(path.c_str()), true);
    sheet->Refresh();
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
    if (!jpeg || WritePictureFile(*jpeg, *picture, path) != 0)
        return false;
    const bool added = AddToOrder(path);
    if (!KeepsDownloads())
        std::remove(path.c_str());
    return added;
}

} // namespace scan
