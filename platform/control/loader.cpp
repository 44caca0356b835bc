/*
 * Turns a class id or ProgID into a live control through store lookups, a dlopen and a dlsym.
 * CreateControl runs the whole chain and stops at the first step that fails, with that step's
 * code; CallRegistrationEntry starts from a path and shares only the loading step. No state is
 * kept here between calls.
 */
#include "loader.h"

#include "module.h"

#include "platform/system/registry.h"

#include <dlfcn.h>

namespace platform::control {

namespace reg = platform::registry;

namespace {

std::string ClassesKey(const std::string& key) { return std::string(kClassesKey) + "\\" + key; }

// Never closed (see loader.h); a second dlopen of the same library only counts up.
void* OpenLibrary(const std::string& path, std::string* detail)
{
    // RTLD_NOW makes an unresolved symbol fail here, where detail can report it, instead of at a
    // later call; RTLD_LOCAL keeps the equally named entries of different control libraries apart.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library && detail) {
        const char* message = ::dlerror();
        *detail = message ? message : path;
    }
    return library;
}

} // namespace

HResult ClassIdOfProgId(std::string_view progId, ClassId& id)
{
    // A backslash would turn the ProgID into a path to some deeper key.
    if (progId.empty() || progId.find('\\') != std::string_view::npos)
        return kBadClassString;
    auto text = reg::GetString(reg::Hive::CurrentUser, ClassesKey(std::string(progId) + "\\CLSID"), "");
    return text && ClassId::Parse(*text, id) ? kOk : kBadClassString;
}

HResult LibraryOfClass(const ClassId& id, std::string& path)
{
    auto text = reg::GetString(reg::Hive::CurrentUser, ClassesKey("CLSID\\" + id.ToString() + "\\InprocServer32"), "");
    if (!text || text->empty())
        return kClassNotRegistered;
    path = *text;
    return kOk;
}

HResult CreateControl(std::string_view classIdOrProgId, std::unique_ptr<Control>& object, std::string* detail)
{
    object.reset();
    ClassId id;
    if (!ClassId::Parse(classIdOrProgId, id)) {
        if (HResult r = ClassIdOfProgId(classIdOrProgId, id); r != kOk)
            return r;
    }
    std::string path;
    if (HResult r = LibraryOfClass(id, path); r != kOk)
        return r;
    void* library = OpenLibrary(path, detail);
    if (!library)
        return kLibraryNotFound;
    auto entry = reinterpret_cast<GetClassObjectEntry>(::dlsym(library, "DllGetClassObject"));
    if (!entry) {
        ::dlclose(library);
        return kErrorInLibrary;
    }
    Control* made = nullptr;
    HResult result = entry(&id, &made);
    ::dlclose(library); // RTLD_NODELETE keeps it mapped
    // A factory that answers kOk without an object counts as a library error, so kOk from here
    // means that object is set.
    if (result == kOk && !made)
        return kErrorInLibrary;
    object.reset(made);
    return result;
}

HResult CallRegistrationEntry(const std::string& path, const char* entryName, HResult& result, std::string* detail)
{
    void* library = OpenLibrary(path, detail);
    if (!library)
        return kLibraryNotFound;
    // result is written only when the entry exists; on either failure the caller's value stands.
    auto entry = reinterpret_cast<RegisterEntry>(::dlsym(library, entryName));
    if (entry)
        result = entry();
    ::dlclose(library); // RTLD_NODELETE keeps it mapped
    return entry ? kOk : kErrorInLibrary;
}

} // namespace platform::control
