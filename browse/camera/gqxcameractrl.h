#pragma once
// The program's handle on a camera control: one method for each automation
// method of the control that the browsers use, each one Invoke by its
// dispatch id with the arguments in order, the control's answer handed back
// unchanged. Texts and records travel in buffers of the sizes the callers
// give; pictures come back as new memory files that the caller deletes.
// GQXCameraProxy is the object the application keeps: it makes the control
// of the class id it was given.
#include "platform/control/classid.h"
#include "platform/control/control.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class GQXMemoryFile;
class GQXProgress;

// The record of a picture's pixels that controls without file downloads fill.
struct CameraRawPicture {
    uint8_t* rows = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t resolution = 0;
    uint16_t reserved = 0;
    uint32_t colourKind = 0; // 2 gray, 5 RGB
};

class GQXCameraCtrl {
public:
    // Sizes of the buffers the callers pass.
    static constexpr std::size_t kInfoRecordSize = 32;
    static constexpr std::size_t kTagRecordSize = 76;
    static constexpr std::size_t kDeviceIdentifierSize = 64;
    static constexpr std::size_t kPhotoIdentifierSize = 500;
    static constexpr std::size_t kFolderNameSize = 100;

    // The class id of the control this class makes.
    static constexpr const char* kClassId = "{05507629-6431-11D2-A3AB-0000C0FAFDC2}";

    enum DispatchId : platform::control::DispId {
        kSetCameraConfigParams = 1,
        kLockDevice = 2,
        kUnLockDevice = 3,
        kResetDevice = 4,
        kIsDeviceEnabled = 6,
        kGetPhotoCount = 7,
        kGetNativePhoto = 9,
        kGetNativeThumbnail = 10,
        kGetPictureInfo = 12,
        kGetPictureInfoTag = 14,
        kGetPhotoMacroSetting = 21,
        kGetTotalImagesInCamera = 36,
        kCameraSupportsUpload = 38,
        kCameraSupportsFolders = 39,
        kSmartMediaProtected = 41,
        kCameraSupportsFilename = 42,
        kGetLastError = 43,
        kGetFolderNumber = 44,
        kSetFolderName = 45,
        kGetDeviceIdentifier = 48,
        kGetPhotoIdentifier = 51,
        kGetFolderName = 53,
        kCameraSupportsDownloadedFiles = 56,
        kGetNativeThumbnailData = 57,
        kGetNativePhotoData = 58,
    };

    GQXCameraCtrl() = default;
    virtual ~GQXCameraCtrl();
    GQXCameraCtrl(const GQXCameraCtrl&) = delete;
    GQXCameraCtrl& operator=(const GQXCameraCtrl&) = delete;

    // Makes the control; true when it was made.
    virtual bool Create();
    // Uses a control made elsewhere (tests hand in a recording one).
    void Attach(std::unique_ptr<platform::control::Control> control);
    bool IsCreated() const { return control_ != nullptr; }

    void SetCameraConfigParams(int16_t speed, int16_t port);
    int16_t LockDevice();
    void UnLockDevice();
    int16_t ResetDevice();
    bool IsDeviceEnabled();
    int16_t GetPhotoCount(int16_t* count);
    int16_t GetNativePhoto(GQXMemoryFile** file, int16_t index, GQXProgress* progress);
    int16_t GetNativeThumbnail(GQXMemoryFile** file, int16_t index);
    int16_t GetPictureInfo(int16_t index, uint8_t (&record)[kInfoRecordSize]);
    int16_t GetPictureInfoTag(int16_t index, uint8_t (&record)[kTagRecordSize]);
    int16_t GetPhotoMacroSetting(int16_t index, int16_t* value);
    int16_t GetTotalImagesInCamera(int16_t* count);
    bool CameraSupportsUpload();
    bool CameraSupportsFolders();
    bool SmartMediaProtected();
    bool CameraSupportsFilename();
    int32_t GetLastError();
    int16_t GetFolderNumber(int32_t* count);
    int16_t SetFolderName(const char* name);
    int16_t GetDeviceIdentifier(char* buffer, std::size_t size);
    int16_t GetPhotoIdentifier(int16_t index, char* buffer, std::size_t size);
    int16_t GetFolderName(char* buffer, std::size_t size, int32_t number);
    bool CameraSupportsDownloadedFiles();
    int16_t GetNativeThumbnailData(CameraRawPicture* record, int16_t index);
    int16_t GetNativePhotoData(CameraRawPicture* record, int16_t index, GQXProgress* progress);

protected:
    bool CreateOfClass(const char* classId);

private:
    // One Invoke; with disable the main window takes no input meanwhile.
    platform::control::Value Call(platform::control::DispId id, std::vector<platform::control::Value> args,
                                  bool disable = false);
    int16_t Code(platform::control::DispId id, std::vector<platform::control::Value> args, bool disable = false);
    bool Truth(platform::control::DispId id, bool disable = false);

    std::unique_ptr<platform::control::Control> control_;
};

class GQXCameraProxy : public GQXCameraCtrl {
public:
    explicit GQXCameraProxy(const platform::control::ClassId& classId) : classId_(classId) {}
    bool Create() override;
    const platform::control::ClassId& ClassId() const { return classId_; }

private:
    platform::control::ClassId classId_;
};

// The class id of the control a camera type ("Installed Camera OCX") names:
// 1 this system's camera control, 2 and 5 those of other makers; none for
// any other type.
std::optional<platform::control::ClassId> CameraClassIdForType(int cameraType);
