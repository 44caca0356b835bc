/*
 * Keeps the one installed BrowseShell, with a do-nothing fallback, and supplies the base class's
 * longer defaults: camera state, the day's download folder, the camera columns and opening a
 * picture under a new save path.
 */
#include "browseshell.h"

#include "platform/system/clock.h"

#include "framework/files/gqxdiskfile.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/files/folders.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <ctime>

namespace {

BrowseShell* installed = nullptr;

} // namespace

BrowseShell& CurrentBrowseShell()
{
    static BrowseShell none;
    return installed ? *installed : none;
}

BrowseShell* SetBrowseShell(BrowseShell* shell)
{
    // The previous pointer goes back to the caller, who can reinstall it later; null means the
    // fallback was in use.
    BrowseShell* before = installed;
    installed = shell;
    return before;
}

void BrowseShell::SetCameraConnected(bool connected)
{
    cameraConnected_ = connected;
    if (!connected)
        platform::ShowMessage(quelvarstrings::kCameraNotConnected);
}

std::string BrowseShell::GetCameraDownloadFolder()
{
    std::time_t now = platform::CurrentClock().Now();
    std::tm local {};
    localtime_r(&now, &local);
    char day[32];
    // tm_mon counts from 0 and tm_year from 1900, so month 0, day 5, year 100 gives "1-5-2000",
    // without zero padding.
    std::snprintf(day, sizeof day, "%d-%d-%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    std::string folder = platform::DataFolder() + "Camera Downloads/" + day + "/";
    return platform::MakeFolders(folder) ? folder : std::string();
}

std::vector<int32_t> BrowseShell::CameraDetailsColumns() const
{
    // The default of "Camera Details": the columns Name, Size and Created.
    return {10, 3, 5};
}

bool BrowseShell::OpenNewForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family, const std::string& savePath)
{
    // Taken before the move empties file; it is used only after OpenForEditing reports success,
    // when the editor keeps the object.
    GQXDocumentFile* opened = file.get();
    if (!OpenForEditing(std::move(file), family))
        return false;
    GQXDiskFile target {GQPathString(savePath.c_str())};
    opened->SetFile(&target);
    return true;
}
