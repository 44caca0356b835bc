/*
 * Keeps the order sheet in thumbnail mode, shows its picture count in the status pane, and on a
 * confirmed removal takes the selected pictures out of the order list and refreshes the sheet.
 */
#include "ordersheetmodel.h"

#include "browseshell.h"
#include "cordercatalogmanager.h"
#include "messagebox.h"
#include "orderlist.h"

OrderSheetModel::OrderSheetModel(OrderList& list) : list_(list) {}

void OrderSheetModel::SetViewMode(int) { ContactSheetModel::SetViewMode(kThumbnailMode); }

void OrderSheetModel::CreateCatalogManager()
{
    if (!Catalog())
        SetCatalog(std::make_unique<COrderCatalogManager>());
}

void OrderSheetModel::UpdateStatusText()
{
    GQString text;
    text.Format(kStatusString, ItemCount());
    CurrentBrowseShell().SetStatusText(kStatusPane, text.CStr());
}

int OrderSheetModel::OnRemoveFromOrder()
{
    if (platform::ShowMessage(kRemoveQuestion, {}, platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return 0;
    // The names are copied out before the first removal, so the loop that changes the list no
    // longer depends on the selection or its items.
    std::vector<std::string> names;
    for (Item* item : Selection())
        names.push_back(ItemFileName(item));
    int removed = 0;
    for (const std::string& name : names)
        removed += list_.RemovePicture(name) ? 1 : 0;
    Refresh();
    return removed;
}

OrderSheetModel::Item* OrderSheetModel::FindItemByName(const std::string& name) const
{
    for (Item* item : DisplayItems())
        if (ItemFileName(item) == name)
            return item;
    return nullptr;
}
