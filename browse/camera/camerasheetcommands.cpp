/*
 * Sets up the camera sheet's popup menus and carries out Add to Order for the current selection.
 * Adding is all or nothing against the limit: the whole selection must fit before the first
 * download starts. After that the pictures go one at a time through naming, download, copy to
 * disk, the order sheet and the backup. A failed download lets the loop go on and a failed disk
 * write ends it, while refusals by the order sheet are gathered into one message at the end.
 */
#include "camerasheetcommands.h"

#include "gqxcameradocfile.h"
#include "gqxcontactsheetdocument.h"

#include "browse/model/browseshell.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "framework/text/gqpathstring.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <cstdio>
#include <memory>

namespace browse {

void RegisterCameraSheetMenus()
{
    // The flag lives as long as the process, so a second call returns before registering the same
    // menu ids again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    using D = GQXContactSheetDocument;
    platform::RegisterMenuResource(kCameraSheetMenus.onePicture, {{"Picture", 0,
                                                                   {{"&Add to Order", kCmdAddToOrder},
                                                                    {nullptr},
                                                                    {"De&lete", D::kCmdDelete},
                                                                    {nullptr},
                                                                    {"Select &All", D::kCmdSelectAll},
                                                                    {"Select &None", D::kCmdSelectNone}}}});
    platform::RegisterMenuResource(kCameraSheetMenus.severalPictures, {{"Pictures", 0,
                                                                        {{"&Add to Order", kCmdAddToOrder},
                                                                         {nullptr},
                                                                         {"De&lete ", D::kCmdDelete},
                                                                         {nullptr},
                                                                         {"Select &All", D::kCmdSelectAll},
                                                                         {"Select &None", D::kCmdSelectNone}}}});
    platform::RegisterMenuResource(kCameraSheetMenus.noPicture, {{"Sheet", 0,
                                                                  {{"Select &All", D::kCmdSelectAll},
                                                                   {"Select &None", D::kCmdSelectNone}}}});
}

void AddCameraSelectionToOrder(GQXContactSheetDocument& document)
{
    BrowseShell& shell = CurrentBrowseShell();
    bool promotion = shell.IsPromotionActive();
    int limit = promotion ? kPromotionLimit : kOrderLimit;
    BrowseOrderSheet* order = shell.GetOrderSheet();
    // Items already in the order count towards the limit, and a missing order sheet counts as 0.
    // With 8 items in the order, 5 selected and a limit of 10, the excess is 3: the message gets
    // "3" and nothing is added.
    int excess = (order ? order->ItemCount() : 0) + document.GetSelectedCount() - limit;
    if (excess > 0) {
        platform::ShowMessage(promotion ? quelvarstrings::kPromotionLimit : quelvarstrings::kOrderLimit,
                              {std::to_string(excess)});
        return;
    }
    if (!order)
        return;
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, document.GetSelectedCount());
    bool allAdded = true;
    // The loop walks a copy of the selection, so a change to the document's selection during the
    // downloads cannot invalidate the iteration.
    for (GQXDocumentFile* selected : std::vector<GQXDocumentFile*>(document.Selection())) {
        // Each picture passes the same fixed name, so the camera's own file name plays no part in
        // the target. An empty result makes the condition below skip the download.
        std::string path = order->MakePictureName("foo.JPG");
        GQPathString target(path.c_str());
        progress.SetText(
            platform::FormatResourceString(quelvarstrings::kDownloadingImage, {target.GetFileName()}).c_str());
        GQXFile* file = nullptr;
        auto* item = dynamic_cast<GQXCameraDocFile*>(selected);
        // The tests run left to right, so the camera is asked only for a camera picture that has a
        // target path. Success needs both a zero code and a file.
        if (item && !path.empty() && item->DownloadPicture(&file, GQXUIContext::GetCurrent()) == 0 && file) {
            std::unique_ptr<GQXFile> downloaded(file);
            if (!CopyFileToDisk(*downloaded, target)) {
                platform::ShowMessage(quelvarstrings::kPictureNotWritten);
                std::remove(path.c_str()); // no partly written picture stays in the order folder
                return;
            }
        } else {
            // A download can report an error and still have set the file, which is then released
            // here; deleting null does nothing.
            delete file;
        }
        // AddPicture stands left of && so that it runs for every picture that gets here. With the
        // operands swapped, the first refusal would keep all later pictures out of the order.
        allAdded = order->AddPicture(GQString(path.c_str()), false) && allAdded;
        progress.Step(1);
        shell.BackupCameraDownload(path);
    }
    progress.Finish();
    if (!allAdded)
        platform::ShowMessage(quelvarstrings::kFilesNotAdded);
    order->Refresh();
}

} // namespace browse
