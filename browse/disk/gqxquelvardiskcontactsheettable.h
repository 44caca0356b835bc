#pragma once
// The disk browser's details table: its columns are the "Disk Details"
// setting's; the context menus and "Add to Order" as on the thumbnail sheet.
// Camera pictures dropped on it come through a staging folder.
#include "gqxcontactsheettable.h"

#include "browse/model/cameradropplace.h"

class GQXQuelvarDiskContactSheetTable : public GQXContactSheetTable, public CameraStagingPlace {
public:
    GQXQuelvarDiskContactSheetTable();

    std::vector<int32_t> GetColumnIds() const override;
    void OnRightClick(GQPoint point) override;
};
