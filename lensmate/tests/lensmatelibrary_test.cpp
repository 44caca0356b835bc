// liblensmate.so as a container finds it: registered, made by class id or
// ProgID through the settings store, driven through Invoke.
#include "control/loader.h"
#include "control/module.h"
#include "refusedstore.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace platform::control;
namespace reg = platform::registry;

namespace {

const char* const kClassId = "{536FE488-7967-11D2-9794-00104B27330A}";
const char* const kPageId = "{536FE489-7967-11D2-9794-00104B27330A}";
const char* const kLibraryId = "{536FE485-7967-11D2-9794-00104B27330A}";

struct Library {
    void* handle = ::dlopen(LENSMATE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    HResult Call(const char* name) const
    {
        auto entry = reinterpret_cast<RegisterEntry>(::dlsym(handle, name));
        return entry ? entry() : kErrorInLibrary;
    }
};

std::optional<std::string> Text(const std::string& key, const std::string& name = "")
{
    return reg::GetString(reg::Hive::CurrentUser, std::string("Software\\Classes\\") + key, name);
}

} // namespace

TEST(LensmateLibrary, RegistersAndIsMadeByClassIdOrProgId)
{
    Library library;
    ASSERT_TRUE(library.handle) << ::dlerror();
    ASSERT_EQ(library.Call("DllRegisterServer"), kOk);
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId), "Lensmate Control");
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId + "\\ProgID"), "LENSMATE.LensmateCtrl.1");
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId + "\\MiscStatus\\1"), std::to_string(0x20491));
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Text(std::string("CLSID\\") + kPageId), "Lensmate Property Page");
    EXPECT_EQ(Text(std::string("TypeLib\\") + kLibraryId + "\\1.0"), "Lensmate ActiveX Control module");

    for (const char* name : {kClassId, "LENSMATE.LensmateCtrl.1"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Control> control;
        ASSERT_EQ(CreateControl(name, control), kOk);
        DispId id = 0;
        ASSERT_EQ(control->IdOfName("LockDevice", id), kOk);
        Value answer;
        EXPECT_EQ(control->Invoke(id, InvokeKind::Method, {}, &answer), kOk);
        EXPECT_EQ(answer, Value::Short(10)) << "no camera on the line";
        EXPECT_EQ(control->Invoke(6, InvokeKind::Method, {}, &answer), kOk);
        EXPECT_EQ(answer, Value::Bool(false));
        EXPECT_EQ(control->Invoke(56, InvokeKind::Method, {}, &answer), kOk);
        EXPECT_EQ(answer, Value::Bool(true));
    }
    EXPECT_EQ(library.Call("DllCanUnloadNow"), kOk);

    ASSERT_EQ(library.Call("DllUnregisterServer"), kOk);
    EXPECT_FALSE(Text(std::string("CLSID\\") + kClassId));
    std::unique_ptr<Control> gone;
    EXPECT_EQ(CreateControl(kClassId, gone), kClassNotRegistered);
}

TEST(LensmateLibrary, RefusedStoreWritesGiveTheRegistrationCodes)
{
    Library library;
    ASSERT_TRUE(library.handle) << ::dlerror();
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\TypeLib"));
    EXPECT_EQ(library.Call("DllRegisterServer"), kSelfRegTypeLib);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\CLSID"));
    EXPECT_EQ(library.Call("DllRegisterServer"), kSelfRegClass);
    ASSERT_TRUE(zvtest::AllowStoreWrites());
    ASSERT_EQ(library.Call("DllRegisterServer"), kOk);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\TypeLib"));
    EXPECT_EQ(library.Call("DllUnregisterServer"), kSelfRegTypeLib);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\CLSID"));
    EXPECT_EQ(library.Call("DllUnregisterServer"), kSelfRegClass);
}
