#include "quelvarapplication.h"

#include "gqxappframewindow.h"
#include "toolbarresource.h"

namespace {
const unsigned kMainFrameResource = 2;
}

QuelvarApplication::QuelvarApplication(int& argc, char** argv) : GQXApplication(argc, argv)
{
    platform::RegisterToolBarResource(kMainFrameResource, {
                                                              {kCmdFileNew, "new"},
                                                              {kCmdFileOpen, "open"},
                                                              {57603, "save"},
                                                              {0, nullptr},
                                                              {kCmdAppAbout, "about"},
                                                          });
}

bool QuelvarApplication::InitInstance()
{
    if (CheckSingleInstance())
        return false;
    return GQXApplication::InitInstance();
}

platform::MainFrame* QuelvarApplication::CreateMainFrame()
{
    auto* frame = new GQXAppFrameWindow;
    if (!frame->LoadFrame(kMainFrameResource)) {
        delete frame;
        return nullptr;
    }
    return frame;
}
