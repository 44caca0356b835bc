#include "editorresources.h"

#include "acceleratorresource.h"
#include "gqximageapplication.h"
#include "menuresource.h"

void RegisterEditorResources()
{
    using platform::MenuItem;
    const unsigned id = GQXImageApplication::kImageTemplateResource;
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
                {"&Help",
                 0,
                 {{"&Pricing", 33771},
                  {nullptr},
                  {"&Getting Started", 33773},
                  {"&Tools And Functions", 33772},
                  {"Placing an &Order", 33774},
                  {nullptr},
                  {"&Website", 33775},
                  {nullptr},
                  {"&About Quelvar", 676}}},
            });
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
}
