/*
 * Sets up the order's document with a fixed way of showing it: the constructor installs the
 * commands, and InitNewDocument makes the views and switches them to thumbnails. The order's own
 * edit and selection ids are passed on to the general sheet commands, so both share one
 * implementation and one enabled state. Close and Details get handlers that do nothing, which
 * keeps the general ones from acting here.
 */
#include "gqxquelvarordercontactsheetdocument.h"

#include "browse/disk/gqxquelvardiskcontactsheettable.h"
#include "platform/docview/commandupdate.h"
#include "platform/resourcetables/resourcestrings.h"
#include "resources/quelvarstrings.h"

GQXQuelvarOrderContactSheetDocument::GQXQuelvarOrderContactSheetDocument(OrderList& list)
    : OrderSheetBehaviour(list)
{
    const char* title = platform::LoadResourceString(quelvarstrings::kOrderSheetTitle);
    SetTitles(title ? title : "");
    OnCommand(kCmdRemoveFromOrder, [this] { OnRemoveFromOrder(); });
    OnUpdateCommand(kCmdRemoveFromOrder, [this](platform::CommandUpdate& u) { u.Enable(CanRemoveFromOrder()); });
    // The order's own ids for the sheet's edit and selection commands.
    for (auto [own, sheet] : {std::pair {kCmdEditOrderCopy, kCmdEditSelected},
                              std::pair {kCmdOrderSelectAll, kCmdSelectAll},
                              std::pair {kCmdOrderSelectNone, kCmdSelectNone}}) {
        OnCommand(own, [this, sheet] { RouteCommand(sheet); });
        // The update object carries the order's own id, but it is handed to the handler of the
        // sheet's id, which sets the state. If nothing answers for that id, the command is
        // disabled.
        OnUpdateCommand(own, [this, sheet](platform::CommandUpdate& u) {
            if (!OnCmdMsg(sheet, platform::CommandPhase::Update, &u))
                u.Enable(false);
        });
    }
    // The order document stays open, and shows only thumbnails.
    OnCommand(kCmdFileClose, [] {});
    OnCommand(kCmdDetails, [] {});
    OnUpdateCommand(kCmdDetails, [](platform::CommandUpdate& u) { u.Enable(false); });
}

bool GQXQuelvarOrderContactSheetDocument::InitNewDocument()
{
    SetUpViews([] { return new GQXQuelvarDiskContactSheetTable; });
    SetViewMode(kThumbnailMode);
    return true;
}

const std::string& GQXQuelvarOrderContactSheetDocument::GetTypeName() const
{
    // The name is returned by reference, so the string has to be static to outlive the call.
    static const std::string none;
    return none;
}
