#pragma once
// A serial camera simulated over a folder (cardfolder.h), described by the
// folder's ".camera" file (cameradescription.h). The session opens only when
// the folder and its description can be read and the speed is not above the
// camera's fastest; until then every camera call answers 10, as a camera that
// does not answer. Pictures count from 1 in name order; thumbnails are small
// JPEGs made from JPEG pictures; an upload becomes a new file, an erase
// deletes one, protection clears its write bits. The camera's clock is the
// computer's local time until it is set. A call made from inside the progress
// callback answers 254.
//
// Picture records (32 bytes, little-endian): quality (16-bit) at 12, protect
// flag (16-bit, 1 = protected) at 16, time (32-bit, local seconds since 1970)
// at 20, sequence number (the picture's number) at 24 and sequence marker
// (0: not taken in a sequence) at 28. The tag record (76 bytes) is all zero:
// no flash.
#include "camerakit.h"
#include "cameradescription.h"
#include "cardfolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::camkit {

// The simulated camera's own codes, besides 10 (no camera) and 8 (an upload
// that could not be written).
inline constexpr int kNoSuchPicture = 20;
inline constexpr int kNoSuchFolder = 21;
inline constexpr int kNoThumbnail = 22;     // not a JPEG picture it can reduce
inline constexpr int kCardProtected = 23;   // the card is write-protected, or absent
inline constexpr int kPictureProtected = 24; // a protected picture is not erased
inline constexpr int kCardError = 25;       // a picture could not be read or changed
inline constexpr int kNotOffered = 26;      // taking pictures: there is no lens

class SimulatedCamera final : public CameraKit {
public:
    explicit SimulatedCamera(std::string folder = {}) : folder_(std::move(folder)) {}

    // The folder of the next session.
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    // Why the last session could not open; empty after one opened.
    const std::string& Problem() const { return problem_; }

    int ResetDll() override;
    int SetSpeed(int speed) override;
    int SetPort(int port) override;
    int SessionEnabled(int on) override;
    int Error() override { return error_; }
    int GetCamType(char* buffer, std::size_t size) override;
    int GetMaker(char* buffer, std::size_t size) override;
    int GetBatteryStatus() override;
    int GetMemoryInfo(int32_t* values, std::size_t count) override;
    int GetFunctionAvailable(int32_t* values, std::size_t count) override;
    int GetId(char* buffer, std::size_t size) override;
    int SetId(const char* text) override;
    int Ready() override;
    int GetTimeValue(int32_t& value) override;
    int SetTime(int32_t value) override;
    int GetPictureCount() override;
    int32_t GetPictureSize(int number) override;
    int32_t GetThumbnailSize(int number) override;
    void SetupCallback(ProgressCallback callback, void* context) override;
    int GetPictureBuffer(void* buffer, std::size_t size, int number) override;
    int GetThumbnailBuffer(void* buffer, std::size_t size, int number) override;
    uint32_t GetFreeMem() override;
    int LoadPictureData(const void* data, std::size_t size) override;
    int WriteLoadedData() override;
    int EraseSelect(int number) override;
    int ProtectPicture(int on, int number) override;
    int GetPictureInfo(int number, uint8_t* record, std::size_t size) override;
    int GetPictureInfoTag(int number, uint8_t* record, std::size_t size) override;
    int GetPictureFileName(char* buffer, std::size_t size, int number) override;
    int TakePic() override;
    int TakePreview() override;
    int GetLcdBrightness(int32_t& value) override;
    int SetLcdBrightness(int value) override;
    int GetLcdDateFormat(int32_t& value) override;
    int SetLcdDateFormat(int value) override;
    int GetPwrDown(int16_t& host, int16_t& field) override;
    int SetPwrDown(int16_t host, int16_t field) override;
    int SetLcdPowerDown(int value) override;
    int GetCompression(int32_t& value) override;
    int SetCompression(int value) override;
    int GetFolderNumber() override;
    int SetFolderName(const char* folder) override;
    int GetFolderName(char* buffer, std::size_t size, int number) override;

private:
    int Done(int code) { return error_ = code; }
    // 0 when the session is on and no transfer is running, else the code.
    int Usable();
    int UsableCard(); // and the card may be written
    const CardPicture* At(int number);
    int Value(int code, int value); // value with Error() 0, or -1 with the code
    int Text(char* buffer, std::size_t size, const std::string& text);
    bool Progress(int percent);
    int Thumbnail(int number); // fills thumbnail_ for that picture
    int64_t LocalOffset(int64_t when) const;

    std::string folder_;
    std::string problem_;
    CameraDescription description_;
    CardFolder card_;
    bool session_ = false;
    bool inTransfer_ = false;
    int speed_ = 0;
    int error_ = 0;
    int64_t clockOffset_ = 0; // camera clock minus the computer's local time
    ProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::vector<uint8_t> loaded_;
    bool hasLoaded_ = false;
    // The last thumbnail made, by picture name, size and time.
    CardPicture thumbnailOf_;
    std::vector<uint8_t> thumbnail_;
    int32_t lcdBrightness_ = 3, lcdDateFormat_ = 0, lcdPowerDown_ = 60;
    int16_t powerDownHost_ = 300, powerDownField_ = 120;
};

} // namespace platform::camkit
