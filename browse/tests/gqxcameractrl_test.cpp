// The camera control wrapper: every method is one call of its dispatch id
// with its arguments in order; the long ones keep the main window from
// taking input meanwhile. End to end, the camera control library made by
// class id drives the simulated camera.
#include "camerafixtures.h"
#include "gqxcameractrl.h"

#include "lensmate/defaultcamera.h"
#include "platform/control/loader.h"
#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"
#include "platform/system/registry.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cameratest;
using platform::control::Value;
namespace reg = platform::registry;

namespace {

// The wrapper under test talks to a fake control that records each call. Members are built in the
// order they are declared, so the application exists before the main frame.
struct CameraCtrlTest : ::testing::Test {
    int argc = 1;
    // Application takes argc and argv as main does, so the name sits in a writable array and the
    // list ends with a null pointer.
    char name[8] = "camera";
    char* argv[2] = {name, nullptr};
    platform::Application app {argc, argv};
    platform::MainFrame* frame = new platform::MainFrame;
    GQXCameraCtrl camera;
    // Borrowed: the wrapper owns the fake after Attach, and this pointer is for scripting it and
    // reading its calls.
    FakeCameraControl* control = nullptr;

    void SetUp() override
    {
        app.SetMainFrame(frame);
        auto fake = std::make_unique<FakeCameraControl>();
        // Taken before the move below, which leaves fake empty.
        control = fake.get();
        // Lets the fake note the frame's state while a call is running. After the call the window
        // is enabled again, so a test could not see from outside that it had been disabled.
        control->mainWindowEnabled = [this] { return frame->isEnabled(); };
        camera.Attach(std::move(fake));
    }
};

} // namespace

TEST_F(CameraCtrlTest, EachMethodIsOneCallOfItsDispatchIdWithItsArguments)
{
    // The calls write into these variables, and the expected arguments below refer to the same
    // ones. They have to outlive both the table and the loop.
    int16_t shortOut = 0;
    int32_t longOut = 0;
    GQXMemoryFile* file = nullptr;
    GQXProgress progress(nullptr);
    uint8_t info[32] = {}, tag[76] = {};
    char identifier[64] = {}, photo[500] = {}, folder[100] = {};
    CameraRawPicture raw;
    // Wraps memory together with its size. GetPictureInfo and GetPictureInfoTag take a bare
    // pointer, so the 32 and 76 expected below are sizes the wrapper has to add itself.
    auto bytes = [](void* p, std::size_t n) { return Value::ByteBuffer(static_cast<uint8_t*>(p), n); };
    struct Case {
        const char* method;
        std::function<void()> call;
        DispId id;
        std::vector<Value> args;
        // True where the main window must be disabled while the call runs.
        bool disables;
    };
    // The lambdas hold references and run later in the loop, while the expected arguments are
    // built here, once, before any call. A row written for a new method needs its dispatch id and
    // its arguments in the order the control gets them, which for GetFolderName is the buffer
    // first and the number last.
    const std::vector<Case> cases = {
        {"SetCameraConfigParams", [&] { camera.SetCameraConfigParams(3, 2); }, 1, {Value::Short(3), Value::Short(2)}, false},
        {"LockDevice", [&] { camera.LockDevice(); }, 2, {}, true},
        {"UnLockDevice", [&] { camera.UnLockDevice(); }, 3, {}, false},
        {"ResetDevice", [&] { camera.ResetDevice(); }, 4, {}, false},
        {"IsDeviceEnabled", [&] { camera.IsDeviceEnabled(); }, 6, {}, true},
        {"GetPhotoCount", [&] { camera.GetPhotoCount(&shortOut); }, 7, {Value::ShortRef(&shortOut)}, false},
        {"GetNativePhoto", [&] { camera.GetNativePhoto(&file, 4, &progress); }, 9,
         {Value::MemoryFileOut(&file), Value::Short(4), Value::Progress(&progress)}, false},
        {"GetNativeThumbnail", [&] { camera.GetNativeThumbnail(&file, 5); }, 10,
         {Value::MemoryFileOut(&file), Value::Short(5)}, false},
        {"GetPictureInfo", [&] { camera.GetPictureInfo(6, info); }, 12, {Value::Short(6), bytes(info, 32)}, false},
        {"GetPictureInfoTag", [&] { camera.GetPictureInfoTag(7, tag); }, 14, {Value::Short(7), bytes(tag, 76)}, false},
        {"GetPhotoMacroSetting", [&] { camera.GetPhotoMacroSetting(8, &shortOut); }, 21,
         {Value::Short(8), Value::ShortRef(&shortOut)}, false},
        {"GetTotalImagesInCamera", [&] { camera.GetTotalImagesInCamera(&shortOut); }, 36, {Value::ShortRef(&shortOut)},
         false},
        {"CameraSupportsUpload", [&] { camera.CameraSupportsUpload(); }, 38, {}, false},
        {"CameraSupportsFolders", [&] { camera.CameraSupportsFolders(); }, 39, {}, false},
        {"SmartMediaProtected", [&] { camera.SmartMediaProtected(); }, 41, {}, false},
        {"CameraSupportsFilename", [&] { camera.CameraSupportsFilename(); }, 42, {}, false},
        {"GetLastError", [&] { camera.GetLastError(); }, 43, {}, false},
        {"GetFolderNumber", [&] { camera.GetFolderNumber(&longOut); }, 44, {Value::LongRef(&longOut)}, false},
        {"SetFolderName", [&] { camera.SetFolderName("\\DCIM"); }, 45, {Value::Text("\\DCIM")}, false},
        {"GetDeviceIdentifier", [&] { camera.GetDeviceIdentifier(identifier, sizeof identifier); }, 48,
         {Value::TextBuffer(identifier, 64)}, false},
        {"GetPhotoIdentifier", [&] { camera.GetPhotoIdentifier(9, photo, sizeof photo); }, 51,
         {Value::Short(9), Value::TextBuffer(photo, 500)}, false},
        {"GetFolderName", [&] { camera.GetFolderName(folder, sizeof folder, 2); }, 53,
         {Value::TextBuffer(folder, 100), Value::Long(2)}, false},
        {"CameraSupportsDownloadedFiles", [&] { camera.CameraSupportsDownloadedFiles(); }, 56, {}, false},
        {"GetNativeThumbnailData", [&] { camera.GetNativeThumbnailData(&raw, 10); }, 57,
         {bytes(&raw, sizeof raw), Value::Short(10)}, true},
        {"GetNativePhotoData", [&] { camera.GetNativePhotoData(&raw, 11, &progress); }, 58,
         {bytes(&raw, sizeof raw), Value::Short(11), Value::Progress(&progress)}, true},
    };
    // The highest picture index in the table is 11, and indexes count from 0, so twelve pictures
    // are needed.
    control->pictures.resize(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Emptied for each row, so that the size check below proves exactly one call.
        control->calls.clear();
        c.call();
        // A file handed out by GetNativePhoto or GetNativeThumbnail belongs to the caller. Setting
        // the pointer back to null keeps the next row from deleting it twice, and deleting null
        // does nothing.
        delete file;
        file = nullptr;
        // An ASSERT, since the lines below read calls[0], which would be out of bounds if no call
        // was recorded.
        ASSERT_EQ(control->calls.size(), 1u);
        EXPECT_EQ(control->calls[0].id, c.id);
        EXPECT_EQ(control->calls[0].args, c.args);
        EXPECT_EQ(control->calls[0].mainWindowEnabled, !c.disables);
        EXPECT_TRUE(frame->isEnabled()) << "enabled again after the call";
    }
}

TEST_F(CameraCtrlTest, AnswersComeBackUnchanged)
{
    // Scripted answers are given one after the other: the first LockDevice gets 254, the second
    // 252. The wrapper passes such codes on and does not turn them into a plain failure.
    control->script[GQXCameraCtrl::kLockDevice] = {Value::Short(254), Value::Short(252)};
    control->script[GQXCameraCtrl::kGetLastError] = {Value::Long(-7)};
    control->script[GQXCameraCtrl::kSmartMediaProtected] = {Value::Bool(true)};
    EXPECT_EQ(camera.LockDevice(), 254);
    EXPECT_EQ(camera.LockDevice(), 252);
    EXPECT_EQ(camera.GetLastError(), -7);
    EXPECT_TRUE(camera.SmartMediaProtected());
    control->identifier = "A CAMERA WHOSE NAME IS LONGER THAN THE BUFFER";
    // Eight bytes take seven characters and the closing zero, so the name is cut to "A CAMER". The
    // answer is still 0, so a caller cannot tell from it that the name was shortened.
    char small[8] = {};
    EXPECT_EQ(camera.GetDeviceIdentifier(small, sizeof small), 0);
    EXPECT_STREQ(small, "A CAMER");
}

TEST_F(CameraCtrlTest, WithoutAControlEveryCallAnswersNotConnected)
{
    GQXCameraCtrl none;
    // Starts at a value other than 0 to show that a call without a control leaves its output
    // alone. Callers therefore have to look at the answer 6 before using the count.
    int16_t count = 5;
    EXPECT_FALSE(none.IsCreated());
    EXPECT_EQ(none.LockDevice(), 6);
    EXPECT_EQ(none.GetPhotoCount(&count), 6);
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(none.IsDeviceEnabled());
    // GetLastError gives 0 here, so it does not tell a missing control from one without an error.
    EXPECT_EQ(none.GetLastError(), 0);
    // Type 2 has a class id, but this test registers no library for it, so Create fails. The types
    // on either side of 1 and 2 have no id, and their empty result must not be dereferenced.
    GQXCameraProxy unregistered(*CameraClassIdForType(2));
    EXPECT_FALSE(unregistered.Create());
    EXPECT_FALSE(CameraClassIdForType(0));
    EXPECT_FALSE(CameraClassIdForType(3));
}

// The program's whole use of the camera, on the real control library over
// the simulated camera: connect, walk to DCIM\100ABC, count, name and fetch.
TEST_F(CameraCtrlTest, DrivesTheCameraControlLibraryByClassId)
{
    // Two different pictures, so that fetching the wrong one would show in the comparison at the
    // end.
    const std::string a = PlainJpeg(320, 240, 1), b = ExifJpeg(200, 100, 2);
    std::string card = zvtest::MakeCameraFolder("card", {{"DCIM/100ABC/A.JPG", a}, {"DCIM/100ABC/B.JPG", b}},
                                                "type = KD90\nid = STUDIO 1\n");
    // The simulated camera finds its card through this per-user value, so it is set before the
    // library is used.
    ASSERT_TRUE(reg::SetString(reg::Hive::CurrentUser, lensmate::kLensmateKey, lensmate::kCameraFolderValue, card));
    platform::control::HResult registered = 0;
    // Two results are checked: the returned one tells whether the entry point could be called, and
    // registered holds what DllRegisterServer itself answered. Create below finds the library by
    // class id, which needs this registration.
    ASSERT_EQ(platform::control::CallRegistrationEntry(LENSMATE_LIBRARY, "DllRegisterServer", registered), 0u);
    ASSERT_EQ(registered, 0u);

    GQXCameraProxy proxy(*CameraClassIdForType(1));
    ASSERT_TRUE(proxy.Create());
    proxy.SetCameraConfigParams(1, 0);
    // The device is locked before it is asked anything more and released at the end of the test.
    ASSERT_EQ(proxy.LockDevice(), 0);
    EXPECT_TRUE(proxy.IsDeviceEnabled());
    EXPECT_TRUE(proxy.CameraSupportsFolders());
    char identifier[GQXCameraCtrl::kDeviceIdentifierSize] = {};
    proxy.GetDeviceIdentifier(identifier, sizeof identifier);
    EXPECT_STREQ(identifier, "STUDIO 1");
    // The walk starts at the root, and each later SetFolderName goes one level down from the
    // current folder. GetFolderNumber and GetPhotoCount answer for the folder reached so far.
    ASSERT_EQ(proxy.SetFolderName("\\"), 0);
    int32_t folders = 0;
    ASSERT_EQ(proxy.GetFolderNumber(&folders), 0);
    EXPECT_EQ(folders, 1);
    char folder[GQXCameraCtrl::kFolderNameSize] = {};
    // Folders are numbered from 1, so 1 is the first folder. Pictures count from 0, so the 1
    // passed to GetPhotoIdentifier and GetNativePhoto means the second picture, B.JPG.
    ASSERT_EQ(proxy.GetFolderName(folder, sizeof folder, 1), 0);
    EXPECT_STREQ(folder, "DCIM");
    ASSERT_EQ(proxy.SetFolderName("DCIM"), 0);
    ASSERT_EQ(proxy.SetFolderName("100ABC"), 0);
    int16_t count = 0;
    ASSERT_EQ(proxy.GetPhotoCount(&count), 0);
    EXPECT_EQ(count, 2);
    char photo[GQXCameraCtrl::kPhotoIdentifierSize] = {};
    ASSERT_EQ(proxy.GetPhotoIdentifier(1, photo, sizeof photo), 0);
    EXPECT_STREQ(photo, "B.JPG");
    GQXMemoryFile* file = nullptr;
    GQXProgress progress(nullptr);
    ASSERT_EQ(proxy.GetNativePhoto(&file, 1, &progress), 0);
    ASSERT_NE(file, nullptr);
    // The size is asked before the file is opened and gives the string its full length, as Read
    // fills memory that must already exist.
    std::string got(file->GetSize(), '\0');
    ASSERT_TRUE(file->Open(GQXFile::kRead));
    file->Read(got.data(), uint32_t(got.size()));
    delete file;
    EXPECT_EQ(got, b);
    proxy.UnLockDevice();
}
