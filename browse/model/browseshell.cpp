#include "browseshell.h"

namespace {

BrowseShell* installed = nullptr;

} // namespace

BrowseShell& CurrentBrowseShell()
{
    static BrowseShell none;
    return installed ? *installed : none;
}

BrowseShell* SetBrowseShell(BrowseShell* shell)
{
    BrowseShell* before = installed;
    installed = shell;
    return before;
}
