#pragma once
// The camera kit: the serial-port camera library's calls behind one interface.
// Answers are the kit's own: 0 for success, a kit code otherwise, -1 where the
// code must be asked of Error(), 254 while the camera is busy. Every buffer
// travels with its size; texts come back NUL-terminated within it. Picture
// numbers count from 1. The default kit has no camera; the camera control
// installs a simulated one, and tests a fake (platform/testing/fakecamerakit.h).
#include <cstddef>
#include <cstdint>

namespace platform::camkit {

// Kit codes that callers act on.
inline constexpr int kBusy = 254;
inline constexpr int kStopped = 19;    // the progress callback asked to stop
inline constexpr int kLinkLost = 10;   // no camera answers
inline constexpr int kWriteFailed = 8; // an uploaded picture could not be stored

// Sizes of the records the kit fills.
inline constexpr std::size_t kTextSize = 256;       // camera type, maker
inline constexpr std::size_t kIdSize = 64;          // device identifier, NUL included
inline constexpr std::size_t kFolderNameSize = 12;  // folder name, NUL included
inline constexpr std::size_t kInfoSize = 32;        // picture record
inline constexpr std::size_t kInfoTagSize = 76;     // picture tag record
inline constexpr std::size_t kMemoryInfoCount = 4;  // 32-bit values of the memory record
inline constexpr std::size_t kFunctionCount = 4;    // 32-bit values of the function record

// Called during buffer transfers with the context given to SetupCallback and
// the percent done; answering 0 stops the transfer (the kit then answers 19).
using ProgressCallback = int (*)(void* context, int reserved, int percent);

class CameraKit {
public:
    virtual ~CameraKit() = default;

    // Connection.
    virtual int ResetDll() = 0;
    virtual int SetSpeed(int speed) = 0;         // speed code 1 to 6
    virtual int SetPort(int port) = 0;           // 0 finds the port; answers the port used, Error() the code
    virtual int SessionEnabled(int on) = 0;
    virtual int Error() = 0;                     // the code of the last call

    // Identity and state.
    virtual int GetCamType(char* buffer, std::size_t size) = 0;
    virtual int GetMaker(char* buffer, std::size_t size) = 0;
    virtual int GetBatteryStatus() = 0;          // level; 1 to 5 is too low; 254 busy
    virtual int GetMemoryInfo(int32_t* values, std::size_t count) = 0; // [0]: 0 no card, 2 write-protected
    virtual int GetFunctionAvailable(int32_t* values, std::size_t count) = 0; // [1]: LCD control
    virtual int GetId(char* buffer, std::size_t size) = 0;
    virtual int SetId(const char* text) = 0;
    virtual int Ready() = 0;                     // 1 when ready

    // Clock: local time in seconds since 1970.
    virtual int GetTimeValue(int32_t& value) = 0;
    virtual int SetTime(int32_t value) = 0;

    // Pictures of the current folder.
    virtual int GetPictureCount() = 0;           // the count; Error() the code
    virtual int32_t GetPictureSize(int number) = 0;   // bytes; Error() the code
    virtual int32_t GetThumbnailSize(int number) = 0; // bytes; Error() the code
    virtual void SetupCallback(ProgressCallback callback, void* context) = 0;
    virtual int GetPictureBuffer(void* buffer, std::size_t size, int number) = 0;
    virtual int GetThumbnailBuffer(void* buffer, std::size_t size, int number) = 0;
    virtual uint32_t GetFreeMem() = 0;
    virtual int LoadPictureData(const void* data, std::size_t size) = 0; // Error() the code
    virtual int WriteLoadedData() = 0;
    virtual int EraseSelect(int number) = 0;
    virtual int ProtectPicture(int on, int number) = 0;
    virtual int GetPictureInfo(int number, uint8_t* record, std::size_t size) = 0;
    virtual int GetPictureInfoTag(int number, uint8_t* record, std::size_t size) = 0;
    virtual int GetPictureFileName(char* buffer, std::size_t size, int number) = 0;
    virtual int TakePic() = 0;
    virtual int TakePreview() = 0;

    // Settings.
    virtual int GetLcdBrightness(int32_t& value) = 0;
    virtual int SetLcdBrightness(int value) = 0;
    virtual int GetLcdDateFormat(int32_t& value) = 0;
    virtual int SetLcdDateFormat(int value) = 0;
    virtual int GetPwrDown(int16_t& host, int16_t& field) = 0;
    virtual int SetPwrDown(int16_t host, int16_t field) = 0;
    virtual int SetLcdPowerDown(int value) = 0;
    virtual int GetCompression(int32_t& value) = 0;
    virtual int SetCompression(int value) = 0;

    // Folders: "\" is the root; a name is taken below the current folder.
    virtual int GetFolderNumber() = 0;           // subfolders of the current folder; Error() the code
    virtual int SetFolderName(const char* folder) = 0;
    virtual int GetFolderName(char* buffer, std::size_t size, int number) = 0; // number from 1
};

// Copies text into a buffer of size bytes, cut to fit and NUL-terminated.
void CopyText(char* buffer, std::size_t size, const char* text);

// The kit in use: one without a camera unless another was set.
CameraKit& CurrentCameraKit();
// Installs a kit (not owned); null restores the default.
void SetCameraKit(CameraKit* kit);
// True while a kit other than the default is installed.
bool CameraKitIsSet();

} // namespace platform::camkit
