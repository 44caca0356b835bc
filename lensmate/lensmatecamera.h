#pragma once
// The camera as the control sees it. Results are LensmateResultCode values
// (resultcodes.h); picture numbers count from 0.
#include <cstdint>

class GQXFile;
class GQXMemoryFile;
class GQXProgress;

class LensmateCamera {
public:
    virtual ~LensmateCamera() = default;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Reset() = 0;
    virtual int Diagnostic() = 0;
    virtual int GetLastError() = 0;
    virtual int GetPhotoCount(int16_t& count) = 0;
    // Stores the file's bytes, read from its current position, as a new picture.
    virtual int Upload(GQXFile& file, GQXProgress* progress) = 0;
    // On success *destination receives a new memory file that the caller deletes.
    virtual int GetNativePhoto(GQXMemoryFile** destination, int number, GQXProgress* progress) = 0;
    virtual int GetNativeThumbnail(GQXMemoryFile** destination, int number) = 0;
    virtual int Erase(int number) = 0;
    virtual bool IsConnected() const { return false; }
    virtual bool SupportsFolders() const { return false; }
};
