// What libsendwell.so registers and makes: the control, its type library with
// the dispatch and event interfaces, and its property page (registered only).
#include "sendwellctrl.h"
#include "sendwelltexts.h"

#include "platform/control/module.h"
#include "resources/sendwellstrings.h"

namespace {

using namespace platform::control;

const ModuleInfo& SendwellModule()
{
    static const ModuleInfo module = ControlModule({
        .libraryId = "{F553BB30-EE48-11D0-828E-0000C0166779}",
        .libraryDoc = "Sendwell OLE Control module",
        .dispatchId = "{F553BB31-EE48-11D0-828E-0000C0166779}",
        .dispatchName = "_DSendwell",
        .eventsId = "{F553BB32-EE48-11D0-828E-0000C0166779}",
        .eventsName = "_DSendwellEvents",
        .controlId = "{F553BB33-EE48-11D0-828E-0000C0166779}",
        .controlProgId = "SENDWELL.SendwellCtrl.1",
        .controlTypeName = SendwellString(sendwellstrings::kControlTypeName),
        // Recompose on resize, can't link inside, inside-out, activate when
        // visible, set client site first.
        .miscStatus = 0x20191,
        .create = [] { return std::make_unique<CSendwellCtrl>(); },
        .pageId = "{F553BB34-EE48-11D0-828E-0000C0166779}",
        .pageProgId = "SENDWELL.SendwellPropPage.1",
        .pageTypeName = SendwellString(sendwellstrings::kPageTypeName),
    });
    return module;
}

} // namespace

ZV_CONTROL_ENTRIES(SendwellModule)
