/*
 * Writes and removes the store keys that describe a control library, and makes its objects on
 * request. Everything is driven by one ModuleInfo, usually built by ControlModule: RegisterModule
 * and UnregisterModule walk its interfaces and classes to derive the key names, and MakeObject
 * searches the same classes for a factory. Both directions must derive the same names, or
 * unregistering leaves keys behind. Nothing is rolled back when a write is refused.
 */
#include "module.h"

#include "platform/system/registry.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <new>

namespace platform::control {

namespace reg = platform::registry;

namespace {

// The loader reads the same hive, so a change here must be made there too or registered classes
// are not found.
constexpr reg::Hive kHive = reg::Hive::CurrentUser;
// Automation interfaces are marshalled by the standard dispatch proxy.
constexpr const char* kDispatchProxy = "{00020420-0000-0000-C000-000000000046}";

std::string Under(const std::string& key) { return std::string(kClassesKey) + "\\" + key; }

bool SetDefault(const std::string& key, const std::string& text) { return reg::SetString(kHive, Under(key), "", text); }

// Keeps the trailing slash: "/opt/lib/a.so" gives "/opt/lib/", while a bare "a.so" gives ".".
std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string TypeLibKey(const ModuleInfo& module) { return "TypeLib\\" + module.libraryId.ToString(); }

bool RegisterTypeLib(const ModuleInfo& module, const std::string& path)
{
    std::string lib = TypeLibKey(module) + "\\" + module.version;
    bool ok = SetDefault(lib, module.libraryDoc) && SetDefault(lib + "\\0\\win32", path) &&
              SetDefault(lib + "\\FLAGS", "0") && SetDefault(lib + "\\HELPDIR", FolderOf(path));
    // The loop runs on after a failure, but ok short-circuits each later write, so nothing more is
    // stored once one write is refused.
    for (const InterfaceEntry& entry : module.interfaces) {
        std::string key = "Interface\\" + entry.id.ToString();
        ok = ok && SetDefault(key, entry.name) && SetDefault(key + "\\ProxyStubClsid32", kDispatchProxy) &&
             SetDefault(key + "\\ProxyStubClsid", kDispatchProxy) &&
             SetDefault(key + "\\TypeLib", module.libraryId.ToString()) &&
             reg::SetString(kHive, Under(key + "\\TypeLib"), "Version", module.version);
    }
    return ok;
}

bool RegisterClass(const ModuleInfo& module, const ClassEntry& entry, const std::string& path)
{
    std::string id = entry.classId.ToString();
    std::string key = "CLSID\\" + id;
    bool ok = SetDefault(key, entry.typeName) && SetDefault(key + "\\InprocServer32", path) &&
              reg::SetString(kHive, Under(key + "\\InprocServer32"), "ThreadingModel", "Apartment") &&
              SetDefault(key + "\\ProgID", entry.progId) && SetDefault(entry.progId, entry.typeName) &&
              SetDefault(entry.progId + "\\CLSID", id);
    // A class with isControl false, such as a property page, ends with the keys above. The status
    // bits are stored in decimal, so a miscStatus of 0x10 is written as "16".
    if (ok && entry.isControl) {
        ok = reg::CreateKey(kHive, Under(key + "\\Control")) && SetDefault(key + "\\MiscStatus", "0") &&
             SetDefault(key + "\\MiscStatus\\1", std::to_string(entry.miscStatus)) &&
             SetDefault(key + "\\ToolboxBitmap32", path + ", 1") &&
             SetDefault(key + "\\TypeLib", module.libraryId.ToString()) && SetDefault(key + "\\Version", module.version);
    }
    return ok;
}

// Deletes a key that may be absent; false only when the store refused.
bool Remove(const std::string& key)
{
    std::string full = Under(key);
    return !reg::KeyExists(kHive, full) || reg::DeleteKey(kHive, full);
}

} // namespace

HResult RegisterModule(const ModuleInfo& module, const std::string& libraryPath)
{
    if (!RegisterTypeLib(module, libraryPath))
        return kSelfRegTypeLib;
    for (const ClassEntry& entry : module.classes) {
        if (!RegisterClass(module, entry, libraryPath))
            return kSelfRegClass;
    }
    return kOk;
}

// Absent keys count as removed, so this can be repeated, or run after a registration that stopped
// halfway. The type library and interfaces must all be gone before a class is touched; a refusal
// there returns kSelfRegTypeLib with the class keys still in place.
HResult UnregisterModule(const ModuleInfo& module)
{
    bool ok = Remove(TypeLibKey(module) + "\\" + module.version);
    // The library's key goes too once no other version is left in it.
    if (ok && reg::KeyExists(kHive, Under(TypeLibKey(module))) && reg::SubKeys(kHive, Under(TypeLibKey(module))).empty())
        ok = Remove(TypeLibKey(module));
    for (const InterfaceEntry& entry : module.interfaces)
        ok = ok && Remove("Interface\\" + entry.id.ToString());
    if (!ok)
        return kSelfRegTypeLib;
    for (const ClassEntry& entry : module.classes) {
        if (!Remove("CLSID\\" + entry.classId.ToString()) || !Remove(entry.progId))
            return kSelfRegClass;
    }
    return kOk;
}

// Fills in the usual pair of classes. The page keeps an empty create, so it gets registered but
// MakeObject answers kClassNotAvailable for it; the control keeps the default isControl of true
// and so gets the additional control keys.
ModuleInfo ControlModule(const ControlModuleTexts& t)
{
    ModuleInfo m;
    m.libraryId = ClassId::FromString(t.libraryId);
    m.libraryDoc = t.libraryDoc;
    m.interfaces = {{ClassId::FromString(t.dispatchId), t.dispatchName},
                    {ClassId::FromString(t.eventsId), t.eventsName}};
    ClassEntry control;
    control.classId = ClassId::FromString(t.controlId);
    control.progId = t.controlProgId;
    control.typeName = t.controlTypeName;
    control.miscStatus = t.miscStatus;
    control.create = t.create;
    ClassEntry page;
    page.classId = ClassId::FromString(t.pageId);
    page.progId = t.pageProgId;
    page.typeName = t.pageTypeName;
    page.isControl = false;
    m.classes = {control, page};
    return m;
}

// Once both pointers are known to be non-null, *object is cleared, so every later failure leaves
// it null. Ownership passes to the caller only through release() on success. Running out of memory
// becomes a code, whether create throws bad_alloc or returns null; other exceptions are not caught
// here.
HResult MakeObject(const ModuleInfo& module, const ClassId* classId, Control** object)
{
    if (!classId || !object)
        return kInvalidArg;
    *object = nullptr;
    for (const ClassEntry& entry : module.classes) {
        if (entry.classId != *classId)
            continue;
        if (!entry.create)
            return kClassNotAvailable;
        try {
            std::unique_ptr<Control> made = entry.create();
            if (!made)
                return kOutOfMemory;
            *object = made.release();
            return kOk;
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        }
    }
    return kClassNotAvailable;
}

std::string LibraryPathOf(const void* address)
{
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    // dli_fname may be relative to the working directory, depending on how the library was loaded.
    // realpath makes it absolute and resolves symbolic links, so the registered path works from
    // other directories; if that fails, the name is returned as it came.
    return ::realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

} // namespace platform::control
