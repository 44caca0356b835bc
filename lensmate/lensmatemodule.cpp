// What liblensmate.so registers and makes: the camera control and its
// property page, which is registered only and has no window.
#include "control/module.h"
#include "lensmatectrl.h"

namespace {

using namespace platform::control;

ClassId Id(const char* text)
{
    ClassId id;
    ClassId::Parse(text, id);
    return id;
}

// Recompose on resize, can't link inside, inside-out, invisible at run time, set client site first.
constexpr uint32_t kMiscStatus = 0x20491;

const ModuleInfo& LensmateModule()
{
    static const ModuleInfo module = [] {
        ModuleInfo m;
        m.libraryId = Id("{536FE485-7967-11D2-9794-00104B27330A}");
        m.libraryDoc = "Lensmate ActiveX Control module";
        m.interfaces = {{Id("{536FE486-7967-11D2-9794-00104B27330A}"), "_DLensmate"},
                        {Id("{536FE487-7967-11D2-9794-00104B27330A}"), "_DLensmateEvents"}};
        ClassEntry control;
        control.classId = Id("{536FE488-7967-11D2-9794-00104B27330A}");
        control.progId = "LENSMATE.LensmateCtrl.1";
        control.typeName = "Lensmate Control";
        control.miscStatus = kMiscStatus;
        control.create = [] { return std::make_unique<CLensmateCtrl>(); };
        ClassEntry page;
        page.classId = Id("{536FE489-7967-11D2-9794-00104B27330A}");
        page.progId = "LENSMATE.LensmatePropPage.1";
        page.typeName = "Lensmate Property Page";
        page.isControl = false;
        m.classes = {control, page};
        return m;
    }();
    return module;
}

} // namespace

ZV_CONTROL_ENTRIES(LensmateModule)
