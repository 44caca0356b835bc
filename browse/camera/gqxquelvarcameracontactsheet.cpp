/*
 * Gives the camera's thumbnails their menu, their order command and their drag out. The drag
 * begins in StopAutoScroll, which must first let GQXView end the scrolling and then acts only if
 * the inherited dragArmed_ is set. Names come from the picture itself, while the folder comes from
 * the document.
 */
#include "gqxquelvarcameracontactsheet.h"

#include "camerasheetcommands.h"
#include "ccameradatasource.h"
#include "gqxcameractrl.h"
#include "gqxcameradocfile.h"
#include "gqxcontactsheetdocument.h"

#include "browse/model/browseshell.h"
#include "platform/docview/commandupdate.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QAbstractScrollArea>

GQXQuelvarCameraContactSheet::GQXQuelvarCameraContactSheet()
{
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    OnCommand(browse::kCmdAddToOrder, [this] {
        if (Document())
            browse::AddCameraSelectionToOrder(*Document());
    });
    OnUpdateCommand(browse::kCmdAddToOrder, [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() > 0);
    });
}

void GQXQuelvarCameraContactSheet::OnRightClick(GQPoint point)
{
    browse::RegisterCameraSheetMenus();
    QPoint at(point.x, point.y);
    browse::ShowSheetMenu(*this, at, ItemAt(at), browse::kCameraSheetMenus);
}

void GQXQuelvarCameraContactSheet::StopAutoScroll()
{
    // Neither the reordering within the sheet nor the grid's file drag applies to camera pictures.
    GQXView::StopAutoScroll();
    if (!dragArmed_ || !Document())
        return;
    // Disarmed before the camera is checked, so a missing camera brings up its message once for
    // each armed drag.
    dragArmed_ = false;
    GQXCameraCtrl* camera = CurrentBrowseShell().GetCameraProxy();
    if (!camera || !camera->IsDeviceEnabled()) {
        platform::ShowMessage(quelvarstrings::kCameraNotConnected);
        return;
    }
    std::vector<GQXCameraDocFile*> items;
    // Selected items that are not camera pictures are left out; if none remain, no drag starts.
    for (Item* item : Document()->Selection())
        if (auto* picture = dynamic_cast<GQXCameraDocFile*>(item))
            items.push_back(picture);
    if (!items.empty())
        RunCameraDrag(this, std::move(items));
}

GQString GQXQuelvarCameraContactSheet::GetItemFolder(const Item*) const
{
    // The item plays no part, since the sheet shows one folder at a time.
    return Document() ? Document()->FolderPath() : GQString();
}

GQString GQXQuelvarCameraContactSheet::GetItemPath(const Item* item) const { return GetItemFileName(item); }

GQString GQXQuelvarCameraContactSheet::GetItemFileName(const Item* item) const
{
    GQString name;
    // GetFileName gives 0 on success; a null item or a failure yields an empty name.
    if (!item || item->GetFileName(name) != 0)
        return GQString();
    return name;
}
