/*
 * Connects the disk thumbnails to the properties and order commands, the comment tooltip and the
 * menu. Each command comes with an update handler that enables it under the same selection rule
 * the command relies on.
 */
#include "gqxquelvardiskcontactsheet.h"

#include "gqxcontactsheetdocument.h"
#include "sheetcommands.h"

#include "browse/model/browseshell.h"
#include "platform/docview/commandupdate.h"


GQXQuelvarDiskContactSheet::GQXQuelvarDiskContactSheet()
{
    OnCommand(browse::kCmdProperties, [this] {
        // Properties describe a single picture, so exactly one must be selected; that also makes
        // front() valid.
        if (Document() && Document()->GetSelectedCount() == 1)
            CurrentBrowseShell().ShowProperties(*Document()->Selection().front());
    });
    OnUpdateCommand(browse::kCmdProperties, [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() == 1);
    });
    OnCommand(browse::kCmdAddToOrder, [this] {
        if (Document())
            browse::AddSelectionToOrder(*Document());
    });
    OnUpdateCommand(browse::kCmdAddToOrder, [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() > 0);
    });
}

// Empty space is passed on as whatever ItemAt gives there.
bool GQXQuelvarDiskContactSheet::TooltipAt(const QPoint& point, std::string& text) const
{
    return CommentTooltip(ItemAt(point), text);
}

void GQXQuelvarDiskContactSheet::OnRightClick(GQPoint point)
{
    QPoint at(point.x, point.y);
    browse::ShowSheetMenu(*this, at, ItemAt(at));
}
