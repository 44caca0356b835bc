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
};
