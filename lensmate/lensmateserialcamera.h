#pragma once
// The camera on the serial line, driven through the camera kit
// (platform/camkit): connection with speed probing and checks of maker,
// battery and card, the clock set once per connection, transfers with
// progress and cancel, picture records, folders and settings. A call made
// while another kit call of this object is running answers 254 at once.
// Waits go through the process clock.
#include "lensmatecamera.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::camkit {
class CameraKit;
}

// Shows (true) or hides (false) the wait cursor around the reset that follows
// a cancelled transfer; the container sets it. Null shows nothing.
using LensmateWaitCursorHook = void (*)(bool shown);
void SetLensmateWaitCursorHook(LensmateWaitCursorHook hook);

class LensmateSerialCamera : public LensmateCamera {
public:
    explicit LensmateSerialCamera(void* owner = nullptr) : owner_(owner) {}

    int Connect() override;
    int Disconnect() override { return 0; }
    int Reset() override;
    int Diagnostic() override { return 0; }
    int GetLastError() override;
    int GetPhotoCount(int16_t& count) override;
    int Upload(GQXFile& file, GQXProgress* progress) override;
    int GetNativePhoto(GQXMemoryFile** destination, int number, GQXProgress* progress) override;
    int GetNativeThumbnail(GQXMemoryFile** destination, int number) override;
    int Erase(int number) override;
    bool IsConnected() const override { return connected_; }
    bool SupportsFolders() const override;

    // The identifier into buffer (cut to size); the kept one when there is one.
    virtual int GetDeviceIdentifier(char* buffer, std::size_t size);
    // Sends the identifier (cut to 63 characters) and keeps it whatever the kit answered.
    virtual int SetDeviceIdentifier(const char* text);
    // Port code (0 = let the kit find it) and speed code (0 = find the fastest) of the next connect.
    virtual void SetConfig(int port, int speed);

    int GetModelCode() const { return model_; }
    int ConfiguredPort() const { return configPort_; }
    int ConfiguredSpeed() const { return configSpeed_; }
    bool SupportsUpload() const;
    bool SupportsLcdControl();
    bool SupportsFileNames() const { return !fileNamesFailed_; }
    bool IsCardProtected();

    // Picture records: 32 and 76 bytes; a smaller buffer answers 4.
    int GetPictureInfo(int number, uint8_t* record, std::size_t size);
    int GetPictureInfoTag(int number, uint8_t* record, std::size_t size);
    int GetPhotoTime(int number, int32_t& time);
    int GetPhotoProtectFlag(int number, int16_t& flag);
    int SetPhotoProtectFlag(int number, bool on);
    int GetPhotoQuality(int number, int16_t& quality);
    int GetPhotoFlashSetting(int number, int16_t& flash);
    int GetPhotoSequenceIndex(int number, int32_t& index);
    int GetPhotoPanoramaIndex(int number, int32_t& index, int32_t& direction);
    int GetPictureFileName(int number, char* buffer, std::size_t size);

    // Folders.
    int SelectFolder(const std::string& path);
    int CountPictures(const std::string& path, int& total);
    int CountAllPictures(int16_t& total);
    int GetFolderNumber(int32_t& count);
    int SetFolderName(const char* folder);
    int GetFolderName(int number, char* buffer, std::size_t size);

    // Settings.
    int GetLcdBrightness(int16_t& value);
    int SetLcdBrightness(int value);
    int GetLcdDateFormat(int32_t& value);
    int SetLcdDateFormat(int value);
    int GetPowerDown(int16_t& field, int16_t& host);
    int SetPowerDown(int16_t field, int16_t host);
    int SetLcdPowerDown(int value);
    int GetCompression(int32_t& value);
    int SetCompression(int value);
    int GetClock(int32_t& value);
    int SetClock(int32_t value);
    int GetBatteryStatus();
    int GetCameraType(char* buffer, std::size_t size);
    int GetMaker(char* buffer, std::size_t size);
    int TakePicture();
    int TakePreview();

private:
    platform::camkit::CameraKit& Kit() const;
    int MapError(int result);
    int Open(int port, int speed);
    int UpdateModelCode();
    void SessionOff();
    void SetClockOnce();
    int ReadPictureBuffer(void* buffer, std::size_t size, int number, GQXProgress* progress);
    int StorePicture(const void* data, std::size_t size, GQXProgress* progress);
    int ReadRecord(int number, uint8_t (&record)[32]);
    // A 16-bit value of the picture record (or of the tag record); 0 without
    // touching value when not connected.
    int ReadShortField(int number, bool tag, std::size_t offset, int16_t& value, bool fifteenIsSuccess = false);
    // Runs one kit step with the busy flag set: 6 when a connection is needed
    // and missing, 254 when busy; the kit's answer mapped.
    template <typename Call> int Guarded(bool needsConnection, Call call);
    template <typename Call> int Setting(Call call);

    int port_ = 0;
    int speed_ = 0;
    int lastError_ = 0;
    bool fileNamesFailed_ = false;
    bool busy_ = false;
    bool connected_ = false;
    int model_ = 0;
    char identifier_[64] = {};
    int configPort_ = 0;
    int configSpeed_ = 0;
    void* owner_;
};
