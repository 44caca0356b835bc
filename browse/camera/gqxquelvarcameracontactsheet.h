#pragma once
// The camera browser's thumbnail sheet: the context menus, "Add to Order",
// and dragging pictures out, which downloads them only where they are
// dropped. Nothing can be dropped on it.
#include "gqxquelvarcontactsheet.h"

class GQXQuelvarCameraContactSheet : public GQXQuelvarContactSheet {
public:
    GQXQuelvarCameraContactSheet();

    void OnRightClick(GQPoint point) override;
    // Ends the auto-scroll; an armed drag of the selection starts here.
    void StopAutoScroll() override;
    // A camera picture has no path: its folder is the camera folder shown,
    // its path and file name the camera's name of it.
    GQString GetItemFolder(const Item* item) const override;
    GQString GetItemPath(const Item* item) const override;
    GQString GetItemFileName(const Item* item) const override;
};
