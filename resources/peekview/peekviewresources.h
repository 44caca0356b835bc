#pragma once
// Peekview's resources: the string table, menus, tool bar and dialogs. The texts
// are named in peekviewstrings.h, generated from strings.txt.

namespace platform {
class StringTable;
}

namespace peekview {

constexpr unsigned kMainFrameResource = 2;
constexpr unsigned kDocumentResource = 3;

// Registers the menus and the tool bar and makes Peekview's string table current.
void RegisterResources();

} // namespace peekview

const platform::StringTable& peekview_strings();
