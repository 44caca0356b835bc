/*
 * Exercises self-registering control libraries from registration to method calls. A library's
 * entries write its classes, type library and interface to the user's registry; CreateControl
 * looks a name up there, loads the library it finds and returns an object whose members are
 * reached through Invoke. An object can therefore be made only after a registration, and the tests
 * that need one do it themselves, through the library's entries or the register tool. Failures are
 * told apart by their result codes, so the checks compare exact codes rather than mere success.
 */
#include "registry.h"

#include "platform/control/dispatch.h"
#include "platform/control/loader.h"
#include "platform/control/module.h"

#include "platform/testing/refusedstore.h"
#include "platform/testing/runprogram.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace platform::control;
namespace reg = platform::registry;

namespace {

// These three must match what the test control library registers, since the tests look its keys up
// by them.
const char* const kControlId = "{7E57C0DE-0000-4000-8000-000000000003}";
const char* const kPageId = "{7E57C0DE-0000-4000-8000-000000000004}";
const char* const kProgId = "ZVTEST.TestCtrl.1";

// The test control library's own entries, called as a registration tool would.
struct Library {
    // RTLD_NOW makes an unresolved symbol fail the load here instead of a later call. RTLD_LOCAL
    // keeps the library's symbols out of the global scope, so Call looks the entries up through
    // this handle.
    void* handle = ::dlopen(TEST_CONTROL, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    HResult Call(const char* name) const
    {
        auto entry = reinterpret_cast<RegisterEntry>(::dlsym(handle, name));
        // An entry that the library does not export gives an error code instead of a call through
        // a null pointer.
        return entry ? entry() : kErrorInLibrary;
    }
    HResult Register() const { return Call("DllRegisterServer"); }
    HResult Unregister() const { return Call("DllUnregisterServer"); }
    HResult CanUnloadNow() const { return Call("DllCanUnloadNow"); }
};

std::string Classes(const std::string& key) { return std::string("Software\\Classes\\") + key; }

// An empty name reads the default value of the key. The result is optional, and an empty optional
// compares unequal to every text, so a missing value cannot pass for an empty one.
std::optional<std::string> Text(const std::string& key, const std::string& name = "")
{
    return reg::GetString(reg::Hive::CurrentUser, Classes(key), name);
}

std::unique_ptr<Control> Create(const std::string& name, HResult expected = kOk)
{
    std::unique_ptr<Control> control;
    // A wrong code is recorded without ending the test, so the caller may get null and must assert
    // before using the object.
    EXPECT_EQ(CreateControl(name, control), expected) << name;
    return control;
}

} // namespace

TEST(ClassId, ReadsTheBracedFormInEitherCaseAndWritesUpperCase)
{
    ClassId id;
    ASSERT_TRUE(ClassId::Parse("{f553bb33-ee48-11d0-828e-0000c0166779}", id));
    EXPECT_EQ(id.ToString(), "{F553BB33-EE48-11D0-828E-0000C0166779}");
    // The bytes follow the order of the text: F5 comes first and 79 last. The first group is not
    // swapped as in the little-endian memory layout of a GUID, where byte 0 would be 33.
    EXPECT_EQ(id.bytes[0], 0xF5);
    EXPECT_EQ(id.bytes[15], 0x79);
    // Each string breaks one rule: no braces, a digit short, a wrong separator, a digit that is
    // not hexadecimal, a character after the closing brace, and nothing at all.
    for (const char* bad : {"F553BB33-EE48-11D0-828E-0000C0166779", "{F553BB33-EE48-11D0-828E-0000C016677}",
                            "{F553BB33+EE48-11D0-828E-0000C0166779}", "{F553BB33-EE48-11D0-828E-0000C016677G}",
                            "{F553BB33-EE48-11D0-828E-0000C0166779}x", ""})
        EXPECT_FALSE(ClassId::Parse(bad, id)) << bad;
}

TEST(Control, RegistrationWritesWhatSelfRegistrationRecordedAndUnregisteringRemovesIt)
{
    Library library;
    ASSERT_TRUE(library.handle) << ::dlerror();
    ASSERT_EQ(library.Register(), kOk);

    std::string clsid = std::string("CLSID\\") + kControlId;
    char resolved[PATH_MAX];
    // The library records its resolved path, so the path it was loaded by is resolved too; a
    // symbolic link or a relative path would otherwise not compare equal.
    ASSERT_TRUE(::realpath(TEST_CONTROL, resolved));
    EXPECT_EQ(Text(clsid), "Test Control");
    EXPECT_EQ(Text(clsid + "\\InprocServer32"), std::string(resolved));
    EXPECT_EQ(Text(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Text(clsid + "\\ProgID"), kProgId);
    EXPECT_TRUE(reg::KeyExists(reg::Hive::CurrentUser, Classes(clsid + "\\Control")));
    EXPECT_EQ(Text(clsid + "\\MiscStatus"), "0");
    EXPECT_EQ(Text(clsid + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(Text(clsid + "\\ToolboxBitmap32"), std::string(resolved) + ", 1");
    EXPECT_EQ(Text(clsid + "\\TypeLib"), "{7E57C0DE-0000-4000-8000-000000000000}");
    EXPECT_EQ(Text(clsid + "\\Version"), "1.0");
    EXPECT_EQ(Text(kProgId), "Test Control");
    EXPECT_EQ(Text(std::string(kProgId) + "\\CLSID"), kControlId);
    std::string lib = "TypeLib\\{7E57C0DE-0000-4000-8000-000000000000}\\1.0";
    EXPECT_EQ(Text(lib), "Test control module");
    EXPECT_EQ(Text(lib + "\\0\\win32"), std::string(resolved));
    EXPECT_EQ(Text("Interface\\{7E57C0DE-0000-4000-8000-000000000001}"), "_DTest");
    EXPECT_EQ(Text("Interface\\{7E57C0DE-0000-4000-8000-000000000001}\\TypeLib"),
              "{7E57C0DE-0000-4000-8000-000000000000}");
    // The property page is a plain class: registered, not a control.
    std::string page = std::string("CLSID\\") + kPageId;
    EXPECT_EQ(Text(page), "Test Property Page");
    EXPECT_EQ(Text("ZVTEST.TestPropPage.1\\CLSID"), kPageId);
    EXPECT_FALSE(reg::KeyExists(reg::Hive::CurrentUser, Classes(page + "\\Control")));

    ASSERT_EQ(library.Unregister(), kOk);
    // The type library is looked up above its 1.0 key: removing the version must not leave an
    // empty parent behind.
    for (std::string key : {clsid, page, std::string(kProgId), std::string("ZVTEST.TestPropPage.1"),
                            std::string("TypeLib\\{7E57C0DE-0000-4000-8000-000000000000}"),
                            std::string("Interface\\{7E57C0DE-0000-4000-8000-000000000001}")})
        EXPECT_FALSE(reg::KeyExists(reg::Hive::CurrentUser, Classes(key))) << key;
    // Unregistering what is not registered is no failure.
    EXPECT_EQ(library.Unregister(), kOk);
}

TEST(Control, LoadedByClassIdOrProgIdAndUnloadableOnceEveryObjectIsGone)
{
    Library library;
    ASSERT_EQ(library.Register(), kOk);
    // Loading the library and registering its classes makes no control, so it may be unloaded at
    // this point. Living controls are what turns the answer to kFalse.
    EXPECT_EQ(library.CanUnloadNow(), kOk);

    auto byId = Create(kControlId);
    auto byProgId = Create("zvtest.testctrl.1"); // ProgIDs ignore case, as keys do
    ASSERT_TRUE(byId && byProgId);
    EXPECT_EQ(library.CanUnloadNow(), kFalse);

    // Each object keeps its own state.
    Value put[] = {Value::Long(7)};
    ASSERT_EQ(byId->Invoke(1, InvokeKind::Put, put, nullptr), kOk);
    Value a, b;
    ASSERT_EQ(byId->Invoke(1, InvokeKind::Get, {}, &a), kOk);
    // The second object still gives -1, because the 7 was put into the first one only.
    ASSERT_EQ(byProgId->Invoke(1, InvokeKind::Get, {}, &b), kOk);
    EXPECT_EQ(a, Value::Long(7));
    EXPECT_EQ(b, Value::Long(-1));

    byId.reset();
    byProgId.reset();
    EXPECT_EQ(library.CanUnloadNow(), kOk);

    ASSERT_EQ(library.Unregister(), kOk);
    // A class id is readable without the registry, so only the lookup of the class fails. A ProgID
    // has to be translated through the registry first; once its key is gone, the name itself
    // counts as bad.
    Create(kControlId, kClassNotRegistered);
    Create(kProgId, kBadClassString);
}

TEST(Control, LoaderFailuresHaveTheirOwnCodes)
{
    Library library;
    ASSERT_EQ(library.Register(), kOk);
    // A registered class that the library does not make here.
    Create(kPageId, kClassNotAvailable);
    Create("not a class", kBadClassString);
    Create("{00000000-0000-0000-0000-000000000001}", kClassNotRegistered);

    std::string server = std::string("Software\\Classes\\CLSID\\") + kControlId + "\\InprocServer32";
    // The class stays registered and only the path of its library changes, so the failure comes
    // from the loading step. The detail text must name the file that could not be loaded.
    ASSERT_TRUE(reg::SetString(reg::Hive::CurrentUser, server, "", "/nonexistent/libgone.so"));
    std::unique_ptr<Control> control;
    std::string detail;
    EXPECT_EQ(CreateControl(kControlId, control, &detail), kLibraryNotFound);
    EXPECT_NE(detail.find("libgone.so"), std::string::npos) << detail;
    // A library without the factory entry.
    ASSERT_TRUE(reg::SetString(reg::Hive::CurrentUser, server, "", "libm.so.6"));
    // The dynamic loader finds this bare name by its own search, so loading succeeds and the
    // missing entry is what fails.
    Create(kControlId, kErrorInLibrary);
}

TEST(Control, InvokeAnswersBadCallsWithDispatchErrors)
{
    Library library;
    ASSERT_EQ(library.Register(), kOk);
    auto control = Create(kProgId);
    ASSERT_TRUE(control);

    // The rows that succeed write through these three, and the values are checked after the loop:
    // number is doubled from 21 to 42, while text and out are filled by member 4.
    int16_t number = 21;
    std::string out;
    char text[4];
    // The rows run in order on one control. They cover a wrong id or kind, a wrong number of
    // arguments and arguments that do not convert. A Long is accepted for a short if its value
    // fits: 2 does, while 40000 is above 32767 and gives kOverflow.
    struct Case {
        const char* what;
        DispId id;
        InvokeKind kind;
        std::vector<Value> args;
        HResult expected;
    } cases[] = {
        {"unknown id", 99, InvokeKind::Method, {}, kMemberNotFound},
        {"property called as a method", 1, InvokeKind::Method, {}, kMemberNotFound},
        {"method read as a property", 3, InvokeKind::Get, {}, kMemberNotFound},
        {"read-only property written", 2, InvokeKind::Put, {Value::Text("x")}, kSetNotSupported},
        {"too few arguments", 3, InvokeKind::Method, {Value::Text("a")}, kBadParamCount},
        {"too many arguments", 3, InvokeKind::Method, {Value::Text("a"), Value::Short(1), Value::Short(1)},
         kBadParamCount},
        {"number for a text", 3, InvokeKind::Method, {Value::Long(1), Value::Short(1)}, kTypeMismatch},
        {"long too large for a short", 3, InvokeKind::Method, {Value::Text("a"), Value::Long(40000)}, kOverflow},
        {"null out slot", 5, InvokeKind::Method, {Value::ShortRef(nullptr)}, kInvalidArg},
        {"null buffer with a size", 4, InvokeKind::Method,
         {Value::TextBuffer(nullptr, 5), Value::ByteBuffer(nullptr, 0), Value::TextRef(&out)}, kInvalidArg},
        {"value where a buffer is expected", 4, InvokeKind::Method,
         {Value::Text("x"), Value::ByteBuffer(nullptr, 0), Value::TextRef(&out)}, kTypeMismatch},
        {"no value written", 1, InvokeKind::Put, {}, kBadParamCount},
        {"long in range for a short", 3, InvokeKind::Method, {Value::Text("ab"), Value::Long(2)}, kOk},
        {"short out slot", 5, InvokeKind::Method, {Value::ShortRef(&number)}, kOk},
        {"sized buffers", 4, InvokeKind::Method,
         {Value::TextBuffer(text, sizeof text), Value::ByteBuffer(nullptr, 0), Value::TextRef(&out)}, kOk},
        {"about box", kDispIdAboutBox, InvokeKind::Method, {}, kOk},
    };
    for (Case& c : cases) {
        // The marker value shows whether a refused call wrote to the result; an empty Value could
        // not tell an untouched result from a cleared one.
        Value result = Value::Long(12345);
        EXPECT_EQ(control->Invoke(c.id, c.kind, c.args, &result), c.expected) << c.what;
        if (c.expected != kOk) {
            EXPECT_EQ(result, Value::Long(12345)) << c.what << ": a refused call answers nothing";
        }
    }
    EXPECT_EQ(number, 42);
    EXPECT_STREQ(text, "fil"); // cut to the buffer, NUL included
    EXPECT_EQ(out, "out");

    Value echo;
    std::vector<Value> args = {Value::Text("ab"), Value::Long(3)};
    ASSERT_EQ(control->Invoke(3, InvokeKind::Method, args, &echo), kOk);
    // The Long 3 is converted to the short that the method takes, and the text is repeated that
    // many times.
    EXPECT_EQ(echo, Value::Text("ababab"));
    // A refused call leaves the caller's arguments as they were.
    std::vector<Value> refused = {Value::Long(3), Value::Long(1)};
    EXPECT_EQ(control->Invoke(3, InvokeKind::Method, refused, nullptr), kTypeMismatch);
    // This argument alone could have been converted to a short. It must still be a Long after the
    // first one was refused, so a conversion may not be written back to the caller's list.
    EXPECT_EQ(refused[1], Value::Long(1));
}

TEST(Control, NamesMapToIdsIgnoringCaseAndAMemberMayHaveTwoNames)
{
    Library library;
    ASSERT_EQ(library.Register(), kOk);
    auto control = Create(kControlId);
    ASSERT_TRUE(control);
    struct {
        const char* name;
        HResult result;
        DispId id;
    } cases[] = {{"Count", kOk, 1}, {"ECHO", kOk, 3}, {"Twice", kOk, 5}, {"twise", kOk, 5},
                 {"AboutBox", kOk, kDispIdAboutBox}, {"Missing", kUnknownName, 0}};
    for (auto& c : cases) {
        // Starting each row from 0 keeps an id found for the row before from passing as the answer
        // to this one.
        DispId id = 0;
        EXPECT_EQ(control->IdOfName(c.name, id), c.result) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(Control, RefusedStoreWritesGiveTheCodeOfThePartThatFailed)
{
    Library library;
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\TypeLib"));
    EXPECT_EQ(library.Register(), kSelfRegTypeLib);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\CLSID"));
    EXPECT_EQ(library.Register(), kSelfRegClass);
    ASSERT_TRUE(zvtest::AllowStoreWrites());
    // A complete registration is needed before the refusals below: unregistering what is not there
    // succeeds, so without it there would be nothing whose removal could fail.
    ASSERT_EQ(library.Register(), kOk);

    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\TypeLib"));
    EXPECT_EQ(library.Unregister(), kSelfRegTypeLib);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\CLSID"));
    EXPECT_EQ(library.Unregister(), kSelfRegClass);
    // The class stays usable while its registration could not be removed.
    ASSERT_TRUE(zvtest::AllowStoreWrites());
    EXPECT_TRUE(Create(kControlId));
}

TEST(Control, RegisterToolRegistersAndUnregistersALibrary)
{
    auto run = [](std::vector<std::string> args) { return zvtest::RunProgram(REGISTER_TOOL, args); };
    zvtest::ProgramResult registered = run({TEST_CONTROL});
    EXPECT_EQ(registered.exitCode, 0);
    EXPECT_NE(registered.output.find("DllRegisterServer"), std::string::npos) << registered.output;
    EXPECT_TRUE(Create(kProgId));

    EXPECT_EQ(run({"-u", "-s", TEST_CONTROL}).exitCode, 0);
    Create(kProgId, kBadClassString);

    // The exit codes tell the steps apart: 3 when the library cannot be loaded, 4 when it loads
    // but has no registration entry, and 2 when no library is named.
    EXPECT_EQ(run({"/nonexistent/lib.so"}).exitCode, 3);
    EXPECT_EQ(run({"/lib/x86_64-linux-gnu/libm.so.6"}).exitCode, 4);
    EXPECT_EQ(run({}).exitCode, 2);
}
