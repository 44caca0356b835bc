// Peekview's menus and tool bar, registered by resource id: 2 the main frame
// (no document open), 3 the NVQ document type.
#include "peekviewresources.h"

#include "platform/resourcetables/menuresource.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/resourcetables/toolbarresource.h"

namespace peekview {

namespace {

using platform::MenuItem;

// Builds the File menu for both resource ids, so an entry added outside the two conditions shows
// in both. With withDocument false, Close, Save, Save As, Print and Print Preview are left out and
// the rest keep their order. An ampersand marks the key that picks an entry, and the text after a
// tab names its shortcut.
MenuItem FileMenu(bool withDocument)
{
    std::vector<MenuItem> items = {{"&New\tCtrl+N", 57600}, {"&Open...\tCtrl+O", 57601}};
    if (withDocument) {
        items.push_back({"&Close", 57602});
        items.push_back({"&Save\tCtrl+S", 57603});
        items.push_back({"Save &As...", 57604});
    }
    items.push_back({nullptr});
    items.push_back({"Rotate NVQ 90 Degrees...", 32785});
    items.push_back({"Rotate JPEG 90 Degrees...", 32786});
    items.push_back({"Convert NVQ to JPEG...", 32787});
    items.push_back({nullptr});
    if (withDocument) {
        items.push_back({"&Print...\tCtrl+P", 57607});
        items.push_back({"Print Pre&view", 57609});
    }
    // R is the marked letter, as P is taken by Print when a document is open.
    items.push_back({"P&rint Setup...", 57606});
    items.push_back({nullptr});
    items.push_back({"Recent File", platform::kMenuRecentFiles});
    items.push_back({nullptr});
    items.push_back({"E&xit", 57665});
    return {"&File", 0, items};
}

MenuItem ViewMenu() { return {"&View", 0, {{"&Toolbar", 59392}, {"&Status Bar", 59393}}}; }

// The ids don't follow the menu order: 32780 stands before 32778, so an entry's id can't be worked
// out from its position.
MenuItem OptionsMenu()
{
    return {"&Options",
            0,
            {{"Use &Class Interface", 32770},
             {"Use H&DIB Methods", 32771},
             {"Show &Progress", 32772},
             {"Show C&aption and Description", 32773},
             {"Play &Sound on Open", 32774},
             {"&Get Thumbnail Only", 32780},
             {nullptr},
             {"Sharpen &Amount...", 32778}}};
}

MenuItem HelpMenu() { return {"&Help", 0, {{"&About Peekview...", 57664}}}; }

} // namespace

// The menu functions are called anew for each resource, so the two menus share command ids but not
// item lists. Edit and Window are built for the document menu alone.
void RegisterResources()
{
    platform::SetCurrentStringTable(&peekview_strings());
    platform::RegisterMenuResource(kMainFrameResource, {FileMenu(false), ViewMenu(), OptionsMenu(), HelpMenu()});
    platform::RegisterMenuResource(
        kDocumentResource,
        {FileMenu(true),
         {"&Edit",
          0,
          {{"&Undo\tCtrl+Z", 57643}, {nullptr}, {"Cu&t\tCtrl+X", 57635}, {"&Copy\tCtrl+C", 57634},
           {"&Paste\tCtrl+V", 57637}}},
         ViewMenu(),
         OptionsMenu(),
         {"&Window",
          0,
          {{"&Cascade", 57650}, {"&Tile", 57651}, {"", platform::kMenuWindowList}}},
         HelpMenu()});
    // The tool bar is registered under the main frame's id alone. Its numbers are those of the
    // menu commands, so a button and its entry must change together: 57603 is Save in both. Save,
    // cut, copy, paste and print have no entry in the main frame's own menu, just in the
    // document's.
    platform::RegisterToolBarResource(kMainFrameResource, {{57600, "new"},
                                                           {57601, "open"},
                                                           {57603, "save"},
                                                           {0, nullptr},
                                                           {57635, "cut"},
                                                           {57634, "copy"},
                                                           {57637, "paste"},
                                                           {0, nullptr},
                                                           {57607, "print"},
                                                           {57664, "about"}});
}

} // namespace peekview
