/*
 * Registers the editor's menu, tool bar, shortcut keys and cursors in the application's resource
 * tables, where they are later found by number. The first three share one resource number, while
 * each cursor has its own. Commands are plain numbers, and the same number in the menu, the tool
 * bar and the key table means the same command, so a change to one has to be made in all three.
 */
#include "editorresources.h"

#include "app/frames/helpmenu.h"
#include "framework/app/gqximageapplication.h"
#include "framework/app/toolcursor.h"
#include "framework/widgets/buttonpictures.h"
#include "platform/resourcetables/acceleratorresource.h"
#include "platform/resourcetables/bitmapresources.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/resourcetables/toolbarresource.h"

#include <QPixmap>

const platform::BitmapTable& quelvar_cursors();

namespace {

// The tools' own cursors, drawn in resources/quelvar/cursors.txt, with their hot spots.
void RegisterEditorCursors()
{
    // The hot spot counts pixels from the picture's top left corner: {109, 3, 30} puts the lasso's
    // active point 3 to the right and 30 down, near the lower left.
    struct Cursor {
        unsigned id;
        int x, y;
    };
    static const Cursor cursors[] = {
        {101, 24, 7},   // magic wand
        {102, 11, 11},  // magnifier with a plus
        {103, 11, 11},  // magnifier with a minus
        {108, 15, 15},  // open hand
        {109, 3, 30},   // lasso
        {116, 15, 26},  // stamp
        {129, 8, 8},    // crop frame
        {131, 15, 11},  // scissors
        {132, 15, 15},  // circular arrow with a plus
        {133, 11, 11},  // plain magnifier
        {146, 15, 15},  // large cross
        {880, 15, 15},  // hand with a plus
    };
    // A picture that fails to load is skipped without an error, and the remaining cursors are
    // still registered.
    for (const Cursor& c : cursors)
        if (std::unique_ptr<GQXBitmapImage> image = LoadBitmapResource(c.id, &quelvar_cursors()))
            RegisterCursorResource(c.id, QCursor(QPixmap::fromImage(TransparentPicture(*image)), c.x, c.y));
}

} // namespace

// In the tool bar rows the last number is the picture's index, and rows with command 0 use up no
// picture: 32889 is the fourth row but takes picture 2. A new button in the middle therefore needs
// its picture at the matching place in the bitmap, or an index out of sequence.
void RegisterEditorResources()
{
    using platform::MenuItem;
    const unsigned id = GQXImageApplication::kImageTemplateResource;
    // Popups carry command 0 and a nested list. The ampersand marks the letter used with Alt, and
    // the text after the tab is the item's key.
    platform::RegisterMenuResource(
        id, {
                {"&File", 0, {{"&Close", 57602}, {"&Save\tCtrl+S", 57603}, {"Save &As...", 57604}}},
                {"&Edit", 0, {{"&Undo\tCtrl+Z", 57643}, {"&Redo", 57644}}},
                {"&Image",
                 0,
                 {{"&Rotate", 0, {{"Rotate 90° &Left", 32889}, {"Rotate 90° &Right", 32890}}},
                  {"F&lip", 0, {{"&Horizontal", 33408}, {"&Vertical", 33409}}},
                  {nullptr},
                  {"&Gray Scale", 33417},
                  {"&Sepia Filter", 33754}}},
                {"&Tools", 0, {{"&Crop", 33430}, {"&Red Eye", 33739}}},
                {"&View", 0, {{"Zoom &In\tCtrl+", 32824}, {"Zoom &Out\tCtrl-", 32826}}},
                helpmenu::HelpPopup(),
            });
    // Pictures of bitmap 3, left to right.
    platform::RegisterToolBarResource(id, {
                                              {57604, nullptr, 0},
                                              {57603, nullptr, 1},
                                              {0, nullptr},
                                              {32889, nullptr, 2},
                                              {32890, nullptr, 3},
                                              {33430, nullptr, 4},
                                              {33739, nullptr, 5},
                                              {0, nullptr},
                                              {33754, nullptr, 6},
                                              {33417, nullptr, 7},
                                              {0, nullptr},
                                              {32824, nullptr, 8},
                                              {32826, nullptr, 9},
                                          });
    // A command may have several keys, as 32824 has here. Redo needs its row because its menu text
    // shows no key, whereas Ctrl+Z and Ctrl+S come with the menu and are not repeated. A key shown
    // in the menu should not be given to another command here.
    platform::RegisterAcceleratorResource(id, {
                                                  {"Ctrl+Y", 57644},
                                                  {"Ctrl+P", 57607},
                                                  {"Ctrl+C", 57634},
                                                  {"Ctrl+X", 57635},
                                                  {"Ctrl+V", 57637},
                                                  {"Ctrl+Num++", 32824},
                                                  {"Alt+=", 32824},
                                                  {"Ctrl+Num+-", 32826},
                                                  {"Ctrl+A", 32788},
                                                  {"Ctrl+N", 32789},
                                                  {"Ctrl+F", 32900},
                                                  {"Ctrl+O", 33125},
                                                  {"Esc", 33566},
                                                  {"F3", 651},
                                              });
    // These go in under their own numbers, so they do not depend on the registrations above.
    RegisterEditorCursors();
}
