// What liblensmate.so registers and makes: the camera control and its
// property page, which is registered only and has no window.
#include "lensmatectrl.h"

#include "platform/control/module.h"

namespace {

using namespace platform::control;

const ModuleInfo& LensmateModule()
{
    static const ModuleInfo module = ControlModule({
        .libraryId = "{536FE485-7967-11D2-9794-00104B27330A}",
        .libraryDoc = "Lensmate ActiveX Control module",
        .dispatchId = "{536FE486-7967-11D2-9794-00104B27330A}",
        .dispatchName = "_DLensmate",
        .eventsId = "{536FE487-7967-11D2-9794-00104B27330A}",
        .eventsName = "_DLensmateEvents",
        .controlId = "{536FE488-7967-11D2-9794-00104B27330A}",
        .controlProgId = "LENSMATE.LensmateCtrl.1",
        .controlTypeName = "Lensmate Control",
        // Recompose on resize, can't link inside, inside-out, invisible at run time, set client site first.
        .miscStatus = 0x20491,
        .create = [] { return std::make_unique<CLensmateCtrl>(); },
        .pageId = "{536FE489-7967-11D2-9794-00104B27330A}",
        .pageProgId = "LENSMATE.LensmatePropPage.1",
        .pageTypeName = "Lensmate Property Page",
    });
    return module;
}

} // namespace

ZV_CONTROL_ENTRIES(LensmateModule)
