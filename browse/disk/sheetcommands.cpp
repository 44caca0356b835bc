/*
 * Connects a right press or an order command on a disk sheet to the document's selection.
 * ShowSheetMenu first settles the selection, then picks a menu from it and sends the chosen
 * command through the view, so no command is carried out here directly. AddSelectionToOrder works
 * on that same selection and hands the picture paths to the shell's order sheet, after checking
 * the total against the limit in force.
 */
#include "sheetcommands.h"

#include "gqxcontactsheet.h"
#include "gqxcontactsheetdocument.h"

#include "browse/model/browseshell.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/popupmenu.h"
#include "resources/quelvarstrings.h"

namespace browse {

// ShowSheetMenu calls this before each menu it tracks; the static flag turns the later calls into
// no-ops.
void RegisterSheetMenus()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    using platform::MenuItem;
    platform::RegisterMenuResource(kMenuOnePicture, {{"Picture", 0,
                                                      {{"&Add to Order", kCmdAddToOrder},
                                                       {nullptr},
                                                       {"&Edit Image", GQXContactSheetDocument::kCmdEditSelected},
                                                       {"De&lete", GQXContactSheetDocument::kCmdDelete},
                                                       {"&Rename...", kCmdRename},
                                                       {nullptr},
                                                       {"Proper&ties...", kCmdProperties},
                                                       {nullptr},
                                                       {"&Select All", GQXContactSheetDocument::kCmdSelectAll},
                                                       {"Select &None", GQXContactSheetDocument::kCmdSelectNone}}}});
    platform::RegisterMenuResource(kMenuSeveralPictures,
                                   {{"Pictures", 0,
                                     {{"&Edit Selected Images", GQXContactSheetDocument::kCmdEditSelected},
                                      {"De&lete", GQXContactSheetDocument::kCmdDelete},
                                      {nullptr},
                                      {"Select &All", GQXContactSheetDocument::kCmdSelectAll},
                                      {"Select &None", GQXContactSheetDocument::kCmdSelectNone}}}});
    platform::RegisterMenuResource(kMenuNoPicture, {{"Sheet", 0,
                                                     {{"Select &All", GQXContactSheetDocument::kCmdSelectAll},
                                                      {"Select &None", GQXContactSheetDocument::kCmdSelectNone}}}});
}

void ShowSheetMenu(GQXContactSheet& view, const QPoint& point, GQXDocumentFile* hit, const SheetMenus& menus)
{
    GQXContactSheetDocument* document = view.Document();
    if (!document)
        return;
    RegisterSheetMenus();
    // A press on an item that is already selected keeps the whole selection, so that a command
    // from the several-pictures menu can act on the group. This must precede the choice of menu,
    // which depends on the selected count.
    if (hit && !document->IsSelected(hit)) {
        document->SelectNone();
        document->Select(hit);
    }
    unsigned menu = !hit                                   ? menus.noPicture
                    : document->GetSelectedCount() == 1 ? menus.onePicture
                                                        : menus.severalPictures;
    unsigned command = platform::TrackPopupMenu(menu, view.viewport()->mapToGlobal(point), &view);
    // The view's route reaches the view, then its document, as the main window's would.
    if (command != 0)
        view.RouteCommand(command);
}

void AddSelectionToOrder(GQXContactSheetDocument& document)
{
    BrowseShell& shell = CurrentBrowseShell();
    BrowseOrderSheet* order = shell.GetOrderSheet();
    if (!order)
        return;
    bool promotion = shell.IsPromotionActive();
    int limit = promotion ? kPromotionLimit : kOrderLimit;
    // The whole selection is counted before anything is added. With 20 items in the order, 6
    // selected and the promotion limit of 24, excess is 2: the message names 2 and none of the 6
    // is added.
    int excess = order->ItemCount() + document.GetSelectedCount() - limit;
    if (excess > 0) {
        unsigned id = promotion ? quelvarstrings::kPromotionLimit : quelvarstrings::kOrderLimit;
        platform::ShowMessage(id, {std::to_string(excess)});
        return;
    }
    bool refused = false;
    // The loop walks a copy, so a selection that changes while pictures are being added cannot
    // invalidate the iteration.
    for (GQXDocumentFile* item : std::vector<GQXDocumentFile*>(document.Selection())) {
        // Items of another kind are passed over without counting as refused, though they did count
        // towards the limit above.
        if ((item->GetFormatId() >> 16) != 1)
            continue;
        GQString path;
        item->GetPath(path);
        if (!order->AddPicture(path, true))
            refused = true;
    }
    // One message covers any number of refusals, and pictures accepted before or after a refused
    // one stay in the order.
    if (refused)
        platform::ShowMessage(quelvarstrings::kFilesNotAdded);
    order->Refresh();
}

} // namespace browse
