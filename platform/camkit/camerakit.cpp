/*
 * Hands callers one camera kit through a reference that is never null: the installed kit, or a
 * built-in one that holds no state and answers as if no camera were connected. Callers can thus
 * use the kit without checking first. The pointer to the installed kit neither owns it nor locks
 * it, so that kit must stay alive until another one or null is set.
 */
#include "camerakit.h"

#include <algorithm>
#include <cstring>

namespace platform::camkit {

namespace {
// Every call finds no camera on the line.
class NoCamera final : public CameraKit {
public:
    int ResetDll() override { return 0; }
    int SetSpeed(int) override { return 0; }
    int SetPort(int) override { return 0; }
    // Ending a session succeeds even without a camera, so a caller's closing steps meet no error;
    // only starting one fails.
    int SessionEnabled(int on) override { return on ? kLinkLost : 0; }
    int Error() override { return kLinkLost; }
    int GetCamType(char* buffer, std::size_t size) override { return Empty(buffer, size); }
    int GetMaker(char* buffer, std::size_t size) override { return Empty(buffer, size); }
    // Level 0 lies outside the 1 to 5 that mean too low, so a missing camera is not taken for a
    // weak battery.
    int GetBatteryStatus() override { return 0; }
    int GetMemoryInfo(int32_t*, std::size_t) override { return kLinkLost; }
    int GetFunctionAvailable(int32_t*, std::size_t) override { return kLinkLost; }
    int GetId(char* buffer, std::size_t size) override { return Empty(buffer, size); }
    int SetId(const char*) override { return kLinkLost; }
    int Ready() override { return 0; }
    int GetTimeValue(int32_t&) override { return kLinkLost; }
    int SetTime(int32_t) override { return kLinkLost; }
    // A count or size of -1 sends the caller to Error(), which answers kLinkLost here whatever was
    // called before.
    int GetPictureCount() override { return -1; }
    int32_t GetPictureSize(int) override { return -1; }
    int32_t GetThumbnailSize(int) override { return -1; }
    void SetupCallback(ProgressCallback, void*) override {}
    int GetPictureBuffer(void*, std::size_t, int) override { return kLinkLost; }
    int GetThumbnailBuffer(void*, std::size_t, int) override { return kLinkLost; }
    uint32_t GetFreeMem() override { return 0; }
    int LoadPictureData(const void*, std::size_t) override { return -1; }
    int WriteLoadedData() override { return kLinkLost; }
    int EraseSelect(int) override { return kLinkLost; }
    int ProtectPicture(int, int) override { return kLinkLost; }
    int GetPictureInfo(int, uint8_t*, std::size_t) override { return kLinkLost; }
    int GetPictureInfoTag(int, uint8_t*, std::size_t) override { return kLinkLost; }
    int GetPictureFileName(char* buffer, std::size_t size, int) override { return Empty(buffer, size); }
    int TakePic() override { return kLinkLost; }
    int TakePreview() override { return kLinkLost; }
    int GetLcdBrightness(int32_t&) override { return kLinkLost; }
    int SetLcdBrightness(int) override { return kLinkLost; }
    int GetLcdDateFormat(int32_t&) override { return kLinkLost; }
    int SetLcdDateFormat(int) override { return kLinkLost; }
    int GetPwrDown(int16_t&, int16_t&) override { return kLinkLost; }
    int SetPwrDown(int16_t, int16_t) override { return kLinkLost; }
    int SetLcdPowerDown(int) override { return kLinkLost; }
    int GetCompression(int32_t&) override { return kLinkLost; }
    int SetCompression(int) override { return kLinkLost; }
    int GetFolderNumber() override { return -1; }
    int SetFolderName(const char*) override { return kLinkLost; }
    int GetFolderName(char* buffer, std::size_t size, int) override { return Empty(buffer, size); }

private:
    // Empties the buffer as well as failing, so a caller that ignores the code still reads a
    // terminated text.
    static int Empty(char* buffer, std::size_t size)
    {
        CopyText(buffer, size, "");
        return kLinkLost;
    }
};

NoCamera noCamera;
CameraKit* current = nullptr;
} // namespace

void CopyText(char* buffer, std::size_t size, const char* text)
{
    // With a size of 0 there is no room even for the NUL, and size - 1 below would wrap to a huge
    // length.
    if (!buffer || size == 0)
        return;
    // One byte is kept for the NUL: "KD90" into 4 bytes gives n = 3 and the text "KD9". Null text
    // counts as empty.
    std::size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n)
        std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// The reference is to whichever kit is set at this moment; one kept across SetCameraKit still
// means the earlier kit.
CameraKit& CurrentCameraKit() { return current ? *current : noCamera; }

void SetCameraKit(CameraKit* kit) { current = kit; }

bool CameraKitIsSet() { return current != nullptr; }

} // namespace platform::camkit
