#include "quelvarapplication.h"

#include "toolbarresource.h"

QuelvarApplication::QuelvarApplication(int& argc, char** argv) : GQXImageApplication(argc, argv)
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

bool QuelvarApplication::InitHook()
{
    return GQXImageApplication::InitHook() && CreateRecentFilters(kRecentFilterCount);
}
