#pragma once
// The camera browser's details table: its columns are the "Camera Details"
// setting's; the context menus as on the thumbnail sheet. No drag leaves it.
#include "gqxcontactsheettable.h"

class GQXQuelvarCameraContactSheetTable : public GQXContactSheetTable {
public:
    GQXQuelvarCameraContactSheetTable();

    std::vector<int32_t> GetColumnIds() const override;
    void OnRightClick(GQPoint point) override;
    // Ends the auto-scroll; while the camera is not connected the user is told so.
    void StopAutoScroll() override;
};
