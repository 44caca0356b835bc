#pragma once
// What the disk sheet's grid and table share: the context menus (615 one
// picture, 614 several, 915 none) with their selection rule, and "Add to Order".
#include <QPoint>

class GQXContactSheet;
class GQXContactSheetDocument;
class GQXDocumentFile;

namespace browse {

enum SheetMenu : unsigned {
    kMenuOnePicture = 615,
    kMenuSeveralPictures = 614,
    kMenuNoPicture = 915,
};
enum SheetCommand : unsigned {
    kCmdProperties = 651,
    kCmdAddToOrder = 33748,
    kCmdRename = 33211,
};
constexpr int kPromotionLimit = 24;
constexpr int kOrderLimit = 96;

// The context menus of a sheet: one picture, several, none.
struct SheetMenus {
    unsigned onePicture;
    unsigned severalPictures;
    unsigned noPicture;
};
inline constexpr SheetMenus kDiskSheetMenus {kMenuOnePicture, kMenuSeveralPictures, kMenuNoPicture};

// Registers the three context menus (once).
void RegisterSheetMenus();
// A right press at point on hit (null: on no item): an unselected item
// becomes the selection, the menu that fits is tracked, and the chosen
// command goes along the view's command route.
void ShowSheetMenu(GQXContactSheet& view, const QPoint& point, GQXDocumentFile* hit,
                   const SheetMenus& menus = kDiskSheetMenus);
// Adds the selected pictures to the order sheet; false when nothing was added.
void AddSelectionToOrder(GQXContactSheetDocument& document);

} // namespace browse
