#pragma once
// The disk browser's thumbnail sheet: a picture's comment as its tooltip, the
// context menus, the properties dialog and "Add to Order". Camera pictures
// dropped on it come through a staging folder.
#include "gqxquelvarcontactsheet.h"

#include "browse/model/cameradropplace.h"

#include <string>

class GQXQuelvarDiskContactSheet : public GQXQuelvarContactSheet, public CameraStagingPlace {
public:
    GQXQuelvarDiskContactSheet();

    // The tooltip at point: the comment of the picture there; false without one.
    bool TooltipAt(const QPoint& point, std::string& text) const override;
    void OnRightClick(GQPoint point) override;
};
