/*
 * Shows disk pictures as a details table, with the shell's columns, the order command and a
 * context menu. The order command is enabled while something is selected.
 */
#include "gqxquelvardiskcontactsheettable.h"

#include "gqxcontactsheetdocument.h"
#include "sheetcommands.h"

#include "browse/model/browseshell.h"
#include "platform/docview/commandupdate.h"

GQXQuelvarDiskContactSheetTable::GQXQuelvarDiskContactSheetTable()
{
    OnCommand(browse::kCmdAddToOrder, [this] {
        if (Document())
            browse::AddSelectionToOrder(*Document());
    });
    OnUpdateCommand(browse::kCmdAddToOrder, [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() > 0);
    });
}

std::vector<int32_t> GQXQuelvarDiskContactSheetTable::GetColumnIds() const
{
    return CurrentBrowseShell().DiskDetailsColumns();
}

void GQXQuelvarDiskContactSheetTable::OnRightClick(GQPoint point)
{
    int first = -1, last = -1;
    Item* hit = nullptr;
    // The one-pixel rectangle picks the row under the pointer; without a document or a row, the
    // menu gets a null item.
    if (Document() && GetItemRangeInRect(QRect(point.x, point.y, 1, 1), first, last))
        hit = Document()->GetItem(last);
    browse::ShowSheetMenu(*this, QPoint(point.x, point.y), hit);
}
