// liblensmate.so as a container finds it: registered, made by class id or
// ProgID through the settings store, driven through Invoke.
#include "defaultcamera.h"

#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"
#include "platform/control/loader.h"
#include "platform/control/module.h"
#include "platform/system/registry.h"
#include "platform/testing/refusedstore.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/samplecamera.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

using namespace platform::control;
namespace reg = platform::registry;

namespace {

// These ids must equal the ones the library registers; the tests look the keys up by this exact
// text.
const char* const kClassId = "{536FE488-7967-11D2-9794-00104B27330A}";
const char* const kPageId = "{536FE489-7967-11D2-9794-00104B27330A}";
const char* const kLibraryId = "{536FE485-7967-11D2-9794-00104B27330A}";

// RTLD_NOW resolves the library's symbols at load time, so an unresolved function shows up as a
// null handle in the first ASSERT instead of in the middle of a call. RTLD_NODELETE keeps the code
// mapped even if another owner of the library closes its handle.
struct Library {
    void* handle = ::dlopen(LENSMATE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    HResult Call(const char* name) const
    {
        auto entry = reinterpret_cast<RegisterEntry>(::dlsym(handle, name));
        // A missing entry point is reported as an error code, so the caller's comparison fails
        // instead of the test calling a null pointer.
        return entry ? entry() : kErrorInLibrary;
    }
};

// Reads below the current user's classes, where the library registers itself. A missing key gives
// an empty optional, which the test uses to see that unregistering removed it.
std::optional<std::string> Text(const std::string& key, const std::string& name = "")
{
    return reg::GetString(reg::Hive::CurrentUser, std::string("Software\\Classes\\") + key, name);
}

// Keeps just the latest percent; -1 means that no position was ever reported.
class LastPercent final : public GQXProgress {
public:
    LastPercent() : GQXProgress(nullptr) {}
    void SetPos(int position) override { last = position; }
    bool IsCancelled() override { return false; }
    int last = -1;
};

// A null file gives an empty string. A file that cannot be opened gives zero bytes of its full
// size, which then differ from the expected picture.
std::string Contents(GQXMemoryFile* file)
{
    std::string bytes(file ? file->GetSize() : 0, '\0');
    if (file && file->Open(GQXFile::kRead))
        file->Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// 0222 covers the write bits of owner, group and others, so a result of 0 means that none of them
// is set.
mode_t WriteBits(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0222;
}

} // namespace

TEST(LensmateLibrary, RegistersAndIsMadeByClassIdOrProgId)
{
    Library library;
    ASSERT_TRUE(library.handle) << ::dlerror();
    ASSERT_EQ(library.Call("DllRegisterServer"), kOk);
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId), "Lensmate Control");
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId + "\\ProgID"), "LENSMATE.LensmateCtrl.1");
    // The status is stored as decimal text: 0x20491 is written as "132241".
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId + "\\MiscStatus\\1"), std::to_string(0x20491));
    EXPECT_EQ(Text(std::string("CLSID\\") + kClassId + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Text(std::string("CLSID\\") + kPageId), "Lensmate Property Page");
    EXPECT_EQ(Text(std::string("TypeLib\\") + kLibraryId + "\\1.0"), "Lensmate ActiveX Control module");

    // Class id and ProgID must lead to the same control, so both go through identical steps.
    for (const char* name : {kClassId, "LENSMATE.LensmateCtrl.1"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Control> control;
        ASSERT_EQ(CreateControl(name, control), kOk);
        DispId id = 0;
        ASSERT_EQ(control->IdOfName("LockDevice", id), kOk);
        Value answer;
        // Dispatch succeeds although no camera answers. The failure is in the answer: 10,
        // kLinkLost.
        EXPECT_EQ(control->Invoke(id, InvokeKind::Method, {}, &answer), kOk);
        EXPECT_EQ(answer, Value::Short(10)) << "no camera on the line";
        EXPECT_EQ(control->Invoke(6, InvokeKind::Method, {}, &answer), kOk);
        EXPECT_EQ(answer, Value::Bool(false));
        EXPECT_EQ(control->Invoke(56, InvokeKind::Method, {}, &answer), kOk);
        EXPECT_EQ(answer, Value::Bool(true));
    }
    // Each control of the loop was destroyed at the end of its round, so the library has no object
    // left that would keep it loaded.
    EXPECT_EQ(library.Call("DllCanUnloadNow"), kOk);

    ASSERT_EQ(library.Call("DllUnregisterServer"), kOk);
    EXPECT_FALSE(Text(std::string("CLSID\\") + kClassId));
    std::unique_ptr<Control> gone;
    EXPECT_EQ(CreateControl(kClassId, gone), kClassNotRegistered);
}

// The type library and the class are registered under different keys. Refusing one key at a time
// shows which code belongs to which step, for registering and for unregistering.
TEST(LensmateLibrary, RefusedStoreWritesGiveTheRegistrationCodes)
{
    Library library;
    ASSERT_TRUE(library.handle) << ::dlerror();
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\TypeLib"));
    EXPECT_EQ(library.Call("DllRegisterServer"), kSelfRegTypeLib);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\CLSID"));
    EXPECT_EQ(library.Call("DllRegisterServer"), kSelfRegClass);
    ASSERT_TRUE(zvtest::AllowStoreWrites());
    // A complete registration in between gives the unregister calls below something to remove.
    ASSERT_EQ(library.Call("DllRegisterServer"), kOk);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\TypeLib"));
    EXPECT_EQ(library.Call("DllUnregisterServer"), kSelfRegTypeLib);
    ASSERT_TRUE(zvtest::RefuseStoreWrites("Software\\Classes\\CLSID"));
    EXPECT_EQ(library.Call("DllUnregisterServer"), kSelfRegClass);
}

// A container's whole use of the camera: the control made by class id in its
// own library, over the simulated camera of the setting, driven through Invoke.
TEST(LensmateLibrary, DrivesTheSimulatedCameraThroughInvoke)
{
    // Two sizes and seeds make the pictures differ, so that a mix-up of their numbers would show.
    const std::string a = zvtest::SampleJpeg(320, 240, 1), b = zvtest::SampleJpeg(200, 100, 2);
    std::string folder = zvtest::MakeCameraFolder(
        "card", {{"DCIM/A.JPG", a}, {"DCIM/B.JPG", b}, {"MISC/C.JPG", a}},
        "type = KD90\nmaker = KESTRIN DIGITAL\ncard size = 1000000\n");
    // The library makes its own camera kit, so the test cannot hand one over; the folder to
    // simulate reaches it through the settings store.
    ASSERT_TRUE(reg::SetString(reg::Hive::CurrentUser, lensmate::kLensmateKey, lensmate::kCameraFolderValue, folder));
    Library library;
    ASSERT_TRUE(library.handle) << ::dlerror();
    ASSERT_EQ(library.Call("DllRegisterServer"), kOk);
    std::unique_ptr<Control> control;
    ASSERT_EQ(CreateControl(kClassId, control), kOk);
    // Looks the id up by name, as a container does, and checks that dispatch accepted the call.
    // The returned value is the camera's answer, for the caller to compare with `ok`.
    auto call = [&](const char* name, std::vector<Value> args) {
        DispId id = 0;
        EXPECT_EQ(control->IdOfName(name, id), kOk) << name;
        Value answer;
        EXPECT_EQ(control->Invoke(id, InvokeKind::Method, args, &answer), kOk) << name;
        return answer;
    };
    const Value ok = Value::Short(0);

    call("SetCameraConfigParams", {Value::Short(1), Value::Short(0)}); // the slowest speed waits least
    ASSERT_EQ(call("LockDevice", {}), ok);
    EXPECT_EQ(call("GetModel", {}), Value::Short(9));
    EXPECT_EQ(call("CameraSupportsFolders", {}), Value::Bool(true));
    int16_t count = 0;
    EXPECT_EQ(call("GetTotalImagesInCamera", {Value::ShortRef(&count)}), ok);
    EXPECT_EQ(count, 3) << "the pictures of every folder";
    // Counting walked the folders; a name is taken below the current folder.
    EXPECT_EQ(call("SetFolderName", {Value::Text("\\")}), ok);
    EXPECT_EQ(call("SetFolderName", {Value::Text("\\DCIM")}), ok);
    EXPECT_EQ(call("GetPhotoCount", {Value::ShortRef(&count)}), ok);
    EXPECT_EQ(count, 2);

    GQXMemoryFile* picture = nullptr;
    LastPercent progress;
    // Number 0 is the first picture of the current folder, A.JPG. The file comes back owned by the
    // caller, who deletes it.
    EXPECT_EQ(call("GetNativePhoto", {Value::MemoryFileOut(&picture), Value::Short(0), Value::Progress(&progress)}), ok);
    EXPECT_EQ(Contents(picture), a);
    EXPECT_EQ(progress.last, 100);
    delete picture;

    GQXMemoryFile* thumbnail = nullptr;
    EXPECT_EQ(call("GetNativeThumbnail", {Value::MemoryFileOut(&thumbnail), Value::Short(1)}), ok);
    ASSERT_TRUE(zvtest::WriteFile(zvtest::TestHome() + "thumb.jpg", Contents(thumbnail)));
    delete thumbnail;
    auto decoded = zvtest::RunProgram("/usr/bin/djpeg", {zvtest::TestHome() + "thumb.jpg"});
    EXPECT_EQ(decoded.exitCode, 0);
    // djpeg writes a PPM image, whose header here is exactly 10 characters. The 200 by 100 picture
    // became 160 by 80: scaled by 0.8 with its proportions kept.
    EXPECT_EQ(decoded.output.substr(0, 10), "P6\n160 80\n");

    GQXMemoryFile upload(b.data(), uint32_t(b.size()));
    ASSERT_TRUE(upload.Open(GQXFile::kRead));
    EXPECT_EQ(call("UploadNativePhoto", {Value::File(&upload), Value::Progress(nullptr)}), ok);
    // The upload lands in the folder selected above, under a name the camera chose.
    EXPECT_EQ(zvtest::ReadFile(folder + "/DCIM/PIC00001.JPG"), b);

    EXPECT_EQ(call("SetPhotoProtectFlag", {Value::Short(0), Value::Bool(true)}), ok);
    EXPECT_EQ(WriteBits(folder + "/DCIM/A.JPG"), 0u);
    int16_t flag = 0;
    EXPECT_EQ(call("GetPhotoProtectFlag", {Value::Short(0), Value::ShortRef(&flag)}), ok);
    EXPECT_EQ(flag, 1);
    // Protection has to be taken off before the erase can succeed; the refused call must leave the
    // file where it is.
    EXPECT_NE(call("ErasePhoto", {Value::Short(0)}), ok) << "a protected picture stays";
    EXPECT_EQ(call("SetPhotoProtectFlag", {Value::Short(0), Value::Bool(false)}), ok);
    EXPECT_EQ(call("ErasePhoto", {Value::Short(0)}), ok);
    EXPECT_EQ(zvtest::FilesIn(folder + "/DCIM"), (std::vector<std::string>{"B.JPG", "PIC00001.JPG"}));
    // The refused erase was an ordinary error and did not end the connection.
    EXPECT_EQ(call("IsDeviceEnabled", {}), Value::Bool(true));
}
