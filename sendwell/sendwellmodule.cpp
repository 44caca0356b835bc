// What libsendwell.so registers and makes: the control, its type library with
// the dispatch and event interfaces, and its property page (registered only).
#include "control/module.h"
#include "sendwellctrl.h"
#include "sendwellstrings.h"

namespace {

using namespace platform::control;

const ModuleInfo& SendwellModule()
{
    static const ModuleInfo module = [] {
        ModuleInfo m;
        m.libraryId = ClassId::FromString("{F553BB30-EE48-11D0-828E-0000C0166779}");
        m.version = "1.0";
        m.libraryDoc = "Sendwell OLE Control module";
        m.interfaces = {{ClassId::FromString("{F553BB31-EE48-11D0-828E-0000C0166779}"), "_DSendwell"},
                        {ClassId::FromString("{F553BB32-EE48-11D0-828E-0000C0166779}"), "_DSendwellEvents"}};
        ClassEntry control;
        control.classId = ClassId::FromString("{F553BB33-EE48-11D0-828E-0000C0166779}");
        control.progId = "SENDWELL.SendwellCtrl.1";
        control.typeName = SendwellString(1);
        // Recompose on resize, can't link inside, inside-out, activate when
        // visible, set client site first.
        control.miscStatus = 0x20191;
        control.create = [] { return std::make_unique<CSendwellCtrl>(); };
        ClassEntry page;
        page.classId = ClassId::FromString("{F553BB34-EE48-11D0-828E-0000C0166779}");
        page.progId = "SENDWELL.SendwellPropPage.1";
        page.typeName = SendwellString(2);
        page.isControl = false;
        m.classes = {control, page};
        return m;
    }();
    return module;
}

} // namespace

ZV_CONTROL_ENTRIES(SendwellModule)
