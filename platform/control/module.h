#pragma once
// What a control library tells about itself, and the four entries every
// control library exports. A control library describes its type library and
// classes once (a ModuleInfo) and puts ZV_CONTROL_ENTRIES(itsModuleInfo) in
// one source file; the entries then register it in the settings store, make
// its objects, and tell whether it is still in use:
//
//   DllRegisterServer()                    -> kOk, kSelfRegTypeLib, kSelfRegClass
//   DllUnregisterServer()                  -> the same codes
//   DllCanUnloadNow()                      -> kOk when no object lives, kFalse otherwise
//   DllGetClassObject(classId, &control)   -> kOk and a new object the caller deletes,
//                                             kClassNotAvailable for a class it does not make
//
// Registration writes, under HKEY_CURRENT_USER\Software\Classes, what
// self-registration always recorded, so that the loader (loader.h) and any
// tool reading the keys find the library:
//   CLSID\{class}                = type name
//     InprocServer32             = the library's path; ThreadingModel = "Apartment"
//     ProgID                     = the ProgID
//     Control, MiscStatus (= "0") with MiscStatus\1 = the status bits in decimal,
//     ToolboxBitmap32 = "<path>, 1", TypeLib = {library id}, Version   (controls only)
//   <ProgID>                     = type name; CLSID = {class}
//   TypeLib\{library id}\<version> = library doc string; 0\win32 = path; FLAGS = "0"; HELPDIR = folder
//   Interface\{interface id}     = name; ProxyStubClsid32, TypeLib (with Version)
// The type library goes first, then every class; unregistering removes them
// in the same order. A refused store write stops there with the code of the part.
#include "classid.h"
#include "control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::control {

struct ClassEntry {
    ClassId classId;
    std::string progId;
    std::string typeName;
    // A control's misc status bits; property pages are registered as plain
    // classes (isControl false) and the loader never makes them here, since no
    // container of ours shows property pages.
    bool isControl = true;
    uint32_t miscStatus = 0;
    // Makes a new object; empty for classes that are registered only.
    std::function<std::unique_ptr<Control>()> create;
};

struct InterfaceEntry {
    ClassId id;
    std::string name;
};

struct ModuleInfo {
    ClassId libraryId;
    std::string version = "1.0";
    std::string libraryDoc;
    std::vector<InterfaceEntry> interfaces;
    std::vector<ClassEntry> classes;
};

// What a control library of the usual shape tells: its type library with a
// dispatch and an event interface, one control, and its property page
// (registered only). The ids are braced texts known to be sound.
struct ControlModuleTexts {
    const char* libraryId;
    const char* libraryDoc;
    const char* dispatchId;
    const char* dispatchName;
    const char* eventsId;
    const char* eventsName;
    const char* controlId;
    const char* controlProgId;
    std::string controlTypeName;
    uint32_t miscStatus;
    std::function<std::unique_ptr<Control>()> create;
    const char* pageId;
    const char* pageProgId;
    std::string pageTypeName;
};
ModuleInfo ControlModule(const ControlModuleTexts& texts);

// The registry key that holds the class registrations of the current user.
inline constexpr const char* kClassesKey = "Software\\Classes";

HResult RegisterModule(const ModuleInfo& module, const std::string& libraryPath);
HResult UnregisterModule(const ModuleInfo& module);
HResult MakeObject(const ModuleInfo& module, const ClassId* classId, Control** object);
// The absolute path of the shared library that holds `address`; empty when unknown.
std::string LibraryPathOf(const void* address);

} // namespace platform::control

// The entries of a control library, for `const ModuleInfo& moduleInfo()`.
#define ZV_CONTROL_ENTRIES(moduleInfo)                                                                         \
    extern "C" __attribute__((visibility("default"))) platform::control::HResult DllRegisterServer()           \
    {                                                                                                          \
        return platform::control::RegisterModule(                                                              \
            moduleInfo(), platform::control::LibraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer))); \
    }                                                                                                          \
    extern "C" __attribute__((visibility("default"))) platform::control::HResult DllUnregisterServer()         \
    {                                                                                                          \
        return platform::control::UnregisterModule(moduleInfo());                                              \
    }                                                                                                          \
    extern "C" __attribute__((visibility("default"))) platform::control::HResult DllCanUnloadNow()             \
    {                                                                                                          \
        return platform::control::Control::LiveObjects() == 0 ? platform::control::kOk                        \
                                                               : platform::control::kFalse;                   \
    }                                                                                                          \
    extern "C" __attribute__((visibility("default"))) platform::control::HResult DllGetClassObject(            \
        const platform::control::ClassId* classId, platform::control::Control** object)                       \
    {                                                                                                          \
        return platform::control::MakeObject(moduleInfo(), classId, object);                                   \
    }

namespace platform::control {
// The types of the entries, for those who look them up with dlsym.
using RegisterEntry = HResult (*)();
using CanUnloadEntry = HResult (*)();
using GetClassObjectEntry = HResult (*)(const ClassId*, Control**);
} // namespace platform::control
