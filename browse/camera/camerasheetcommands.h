#pragma once
// What the camera sheet's grid and table share: the context menus (612 one
// picture, 616 several, 916 none) and "Add to Order", which downloads each
// selected picture into the order working folder first.
#include "sheetcommands.h"

class GQXContactSheetDocument;

namespace browse {

inline constexpr SheetMenus kCameraSheetMenus{612, 616, 916};

// Registers the camera sheet's three context menus (once).
void RegisterCameraSheetMenus();
// Downloads the selected pictures into the order working folder and adds
// them to the order; a picture that cannot be downloaded still goes to the
// order sheet, which refuses it, and kFilesNotAdded follows.
void AddCameraSelectionToOrder(GQXContactSheetDocument& document);

} // namespace browse
