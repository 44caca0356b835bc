/*
 * Each camera operation here becomes one Invoke on the control held in control_. The public
 * methods only pack their arguments, in the order the control expects, and Call does the sending.
 * Code and Truth reduce the control's answer to a short or a bool and replace an unusable one with
 * a fixed fallback. A control has to be made by Create or handed in by Attach first; until then
 * calls do nothing and give those fallbacks. CameraClassIdForType supplies the class id from which
 * a GQXCameraProxy is built.
 */
#include "gqxcameractrl.h"

#include "platform/control/loader.h"
#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"
#include "platform/system/debugoutput.h"

#include <QPointer>

using namespace platform::control;

namespace {

// Keeps the main window from taking input while a long camera call runs.
class MainWindowDisabled {
public:
    // A window that is already disabled is not recorded, so the destructor will not enable a
    // window that something else disabled. With nested guards the inner one records nothing and
    // the outer one enables the window at the end.
    explicit MainWindowDisabled(bool disable)
    {
        platform::Application* app = platform::Application::Instance();
        if (disable && app && app->GetMainFrame() && app->GetMainFrame()->isEnabled()) {
            window_ = app->GetMainFrame();
            window_->setEnabled(false);
        }
    }
    ~MainWindowDisabled()
    {
        if (window_)
            window_->setEnabled(true);
    }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    // Becomes null by itself if the window is destroyed during the camera call; the destructor
    // then has nothing to enable.
    QPointer<QWidget> window_;
};

// What a call answers when the control could not be reached: a camera that
// is not there.
constexpr int16_t kNotConnected = 6;

} // namespace

GQXCameraCtrl::~GQXCameraCtrl() = default;

bool GQXCameraCtrl::Create() { return CreateOfClass(kClassId); }

bool GQXCameraCtrl::CreateOfClass(const char* classId)
{
    std::string detail;
    // The new control is built in a local, so a failed attempt leaves an earlier control_ in
    // place.
    std::unique_ptr<Control> made;
    HResult r = CreateControl(classId, made, &detail);
    if (r != kOk) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", r);
        platform::OutputDebugText(std::string("camera control ") + classId + " not made: " + code + " " + detail);
        return false;
    }
    control_ = std::move(made);
    return true;
}

// Destroys the control held before. A null pointer puts the object back into the state where
// IsCreated is false.
void GQXCameraCtrl::Attach(std::unique_ptr<Control> control) { control_ = std::move(control); }

// Gives a default Value both when there is no control and when Invoke fails, so callers must check
// the kind of the answer before reading it.
Value GQXCameraCtrl::Call(DispId id, std::vector<Value> args, bool disable)
{
    Value answer;
    if (!control_)
        return answer;
    // Lives until the function returns, so the window is enabled again on the failure path too.
    MainWindowDisabled guard(disable);
    HResult r = control_->Invoke(id, InvokeKind::Method, args, &answer);
    if (r != kOk) {
        char text[64];
        std::snprintf(text, sizeof text, "camera control call %d failed: %08X", int(id), r);
        platform::OutputDebugText(text);
        // A fresh Value, so that nothing a failed Invoke may have left in answer reaches the
        // caller.
        return Value();
    }
    return answer;
}

// Only a Short counts as the control's own code. A Short 0 comes back as 0, but a Long 0 comes
// back as kNotConnected, 6.
int16_t GQXCameraCtrl::Code(DispId id, std::vector<Value> args, bool disable)
{
    Value answer = Call(id, std::move(args), disable);
    return answer.Kind() == ValueKind::Short ? answer.AsShort() : kNotConnected;
}

// False means either that the control said no or that it could not be asked; the two cannot be
// told apart here.
bool GQXCameraCtrl::Truth(DispId id, bool disable)
{
    Value answer = Call(id, {}, disable);
    return answer.Kind() == ValueKind::Bool && answer.AsBool();
}

void GQXCameraCtrl::SetCameraConfigParams(int16_t speed, int16_t port)
{
    Call(kSetCameraConfigParams, {Value::Short(speed), Value::Short(port)});
}

int16_t GQXCameraCtrl::LockDevice() { return Code(kLockDevice, {}, true); }

void GQXCameraCtrl::UnLockDevice() { Call(kUnLockDevice, {}); }

int16_t GQXCameraCtrl::ResetDevice() { return Code(kResetDevice, {}); }

bool GQXCameraCtrl::IsDeviceEnabled() { return Truth(kIsDeviceEnabled, true); }

int16_t GQXCameraCtrl::GetPhotoCount(int16_t* count) { return Code(kGetPhotoCount, {Value::ShortRef(count)}); }

int16_t GQXCameraCtrl::GetNativePhoto(GQXMemoryFile** file, int16_t index, GQXProgress* progress)
{
    return Code(kGetNativePhoto, {Value::MemoryFileOut(file), Value::Short(index), Value::Progress(progress)});
}

int16_t GQXCameraCtrl::GetNativeThumbnail(GQXMemoryFile** file, int16_t index)
{
    return Code(kGetNativeThumbnail, {Value::MemoryFileOut(file), Value::Short(index)});
}

// The array reference fixes the buffer size at compile time, so the length passed on always
// matches the record.
int16_t GQXCameraCtrl::GetPictureInfo(int16_t index, uint8_t (&record)[kInfoRecordSize])
{
    return Code(kGetPictureInfo, {Value::Short(index), Value::ByteBuffer(record, kInfoRecordSize)});
}

int16_t GQXCameraCtrl::GetPictureInfoTag(int16_t index, uint8_t (&record)[kTagRecordSize])
{
    return Code(kGetPictureInfoTag, {Value::Short(index), Value::ByteBuffer(record, kTagRecordSize)});
}

int16_t GQXCameraCtrl::GetPhotoMacroSetting(int16_t index, int16_t* value)
{
    return Code(kGetPhotoMacroSetting, {Value::Short(index), Value::ShortRef(value)});
}

int16_t GQXCameraCtrl::GetTotalImagesInCamera(int16_t* count)
{
    return Code(kGetTotalImagesInCamera, {Value::ShortRef(count)});
}

bool GQXCameraCtrl::CameraSupportsUpload() { return Truth(kCameraSupportsUpload); }

bool GQXCameraCtrl::CameraSupportsFolders() { return Truth(kCameraSupportsFolders); }

bool GQXCameraCtrl::SmartMediaProtected() { return Truth(kSmartMediaProtected); }

bool GQXCameraCtrl::CameraSupportsFilename() { return Truth(kCameraSupportsFilename); }

// 0 also stands for an answer that is not a Long, so it does not prove that the last call
// succeeded.
int32_t GQXCameraCtrl::GetLastError()
{
    Value answer = Call(kGetLastError, {});
    return answer.Kind() == ValueKind::Long ? answer.AsLong() : 0;
}

int16_t GQXCameraCtrl::GetFolderNumber(int32_t* count) { return Code(kGetFolderNumber, {Value::LongRef(count)}); }

int16_t GQXCameraCtrl::SetFolderName(const char* name)
{
    return Code(kSetFolderName, {Value::Text(name ? name : "")});
}

int16_t GQXCameraCtrl::GetDeviceIdentifier(char* buffer, std::size_t size)
{
    return Code(kGetDeviceIdentifier, {Value::TextBuffer(buffer, size)});
}

int16_t GQXCameraCtrl::GetPhotoIdentifier(int16_t index, char* buffer, std::size_t size)
{
    return Code(kGetPhotoIdentifier, {Value::Short(index), Value::TextBuffer(buffer, size)});
}

// The buffer goes before the number here, the reverse of GetPhotoIdentifier; the control takes
// arguments by position.
int16_t GQXCameraCtrl::GetFolderName(char* buffer, std::size_t size, int32_t number)
{
    return Code(kGetFolderName, {Value::TextBuffer(buffer, size), Value::Long(number)});
}

bool GQXCameraCtrl::CameraSupportsDownloadedFiles() { return Truth(kCameraSupportsDownloadedFiles); }

// The struct travels as raw bytes, so its layout and size are part of the agreement with the
// control: fields cannot be added or moved freely. A null record is sent with length 0.
int16_t GQXCameraCtrl::GetNativeThumbnailData(CameraRawPicture* record, int16_t index)
{
    return Code(kGetNativeThumbnailData,
                {Value::ByteBuffer(reinterpret_cast<uint8_t*>(record), record ? sizeof *record : 0), Value::Short(index)},
                true);
}

int16_t GQXCameraCtrl::GetNativePhotoData(CameraRawPicture* record, int16_t index, GQXProgress* progress)
{
    return Code(kGetNativePhotoData,
                {Value::ByteBuffer(reinterpret_cast<uint8_t*>(record), record ? sizeof *record : 0), Value::Short(index),
                 Value::Progress(progress)},
                true);
}

// The temporary string lives until the whole call has finished, so the pointer stays valid inside
// CreateOfClass.
bool GQXCameraProxy::Create() { return CreateOfClass(classId_.ToString().c_str()); }

// Type 5 gives the same class id that GQXCameraCtrl::Create uses. Callers must handle the empty
// result, which 0, 3 and 4 give, for example.
std::optional<ClassId> CameraClassIdForType(int cameraType)
{
    switch (cameraType) {
    case 1:
        return ClassId::FromString("{536FE488-7967-11D2-9794-00104B27330A}");
    case 2:
        return ClassId::FromString("{F871C5A5-A1B3-11D3-9D65-444553540000}");
    case 5:
        return ClassId::FromString(GQXCameraCtrl::kClassId);
    default:
        return std::nullopt;
    }
}
