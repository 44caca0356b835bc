#pragma once
// The disk browser's thumbnail sheet: a picture's comment as its tooltip, the
// context menus, the properties dialog and "Add to Order".
#include "gqxquelvarcontactsheet.h"

#include <string>

class GQXQuelvarDiskContactSheet : public GQXQuelvarContactSheet {
public:
    // The longest tooltip, in bytes.
    static constexpr std::size_t kTooltipLimit = 255;

    GQXQuelvarDiskContactSheet();

    // The tooltip at point: the comment of the picture there, cut at 255
    // bytes (never inside a character); false without one.
    bool TooltipAt(const QPoint& point, std::string& text) const;
    void OnRightClick(GQPoint point) override;
    // The item under point, or null.
    Item* ItemAt(const QPoint& point) const;

protected:
    bool viewportEvent(QEvent* event) override;
};
