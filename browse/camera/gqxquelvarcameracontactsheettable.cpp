/*
 * Shows camera pictures as a details table, with columns from the shell and the camera sheet's
 * menus. Unlike the thumbnail sheet, it starts no drag when auto-scrolling stops.
 */
#include "gqxquelvarcameracontactsheettable.h"

#include "camerasheetcommands.h"
#include "gqxcameractrl.h"
#include "gqxcontactsheetdocument.h"

#include "browse/model/browseshell.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

GQXQuelvarCameraContactSheetTable::GQXQuelvarCameraContactSheetTable()
{
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

std::vector<int32_t> GQXQuelvarCameraContactSheetTable::GetColumnIds() const
{
    return CurrentBrowseShell().CameraDetailsColumns();
}

void GQXQuelvarCameraContactSheetTable::OnRightClick(GQPoint point)
{
    browse::RegisterCameraSheetMenus();
    int first = -1, last = -1;
    Item* hit = nullptr;
    // A rectangle of one pixel finds the row under the pointer. When none is there, hit stays null
    // and the menu is shown without an item.
    if (Document() && GetItemRangeInRect(QRect(point.x, point.y, 1, 1), first, last))
        hit = Document()->GetItem(last);
    browse::ShowSheetMenu(*this, QPoint(point.x, point.y), hit, browse::kCameraSheetMenus);
}

void GQXQuelvarCameraContactSheetTable::StopAutoScroll()
{
    GQXView::StopAutoScroll();
    GQXCameraCtrl* camera = CurrentBrowseShell().GetCameraProxy();
    // Checked after the scrolling has ended, so the message box does not open during it.
    if (!camera || !camera->IsDeviceEnabled())
        platform::ShowMessage(quelvarstrings::kCameraNotConnected);
}
