#pragma once
// The settings the framework's browsing and camera code needs, loaded from and
// saved to the settings key of the current user. The user's full settings
// class derives from it and extends Load and Save.
#include "gqxprofile.h"

#include <cstdint>

class GQXBasicConfig : public GQXProfile {
public:
    // Receives the default quality of JPEG files made afterwards (95, 85 or 75).
    using JPEGQualityHook = void (*)(uint16_t quality);
    // The image-file code installs its setter here. A hook installed after the
    // settings were loaded is called at once with the quality already chosen.
    static void SetJPEGQualityHook(JPEGQualityHook hook);

    GQXBasicConfig(const char* root, const char* company, const char* product, const char* version,
                   const char* section);

    void Save() override;
    void Load() override;
    virtual bool IsModified() const { return changed_; }

    int GetThumbnailSize() const { return thumbnailSize_; }
    int GetThumbnailDisplay() const { return thumbnailDisplay_; }
    int GetThumbnailSort() const { return thumbnailSort_; }
    int GetNameSetting() const { return nameSetting_; }
    int GetJPEGCompression() const { return jpegCompression_; }
    int GetInstalledCameraOcx() const { return installedCameraOcx_; }
    int GetBaudRate() const { return baudRate_; }
    int GetComPort() const { return comPort_; }
    GQString GetLastFolder() const { return lastFolder_; }
    GQString GetDownloadFolder() const { return downloadFolder_; }
    GQString GetLastCamera() const { return lastCamera_; }

    void SetThumbnailSize(int v) { Change(thumbnailSize_, v); }
    void SetThumbnailDisplay(int v) { Change(thumbnailDisplay_, v); }
    void SetThumbnailSort(int v) { Change(thumbnailSort_, v); }
    void SetNameSetting(int v) { Change(nameSetting_, v); }
    void SetInstalledCameraOcx(int v) { Change(installedCameraOcx_, v); }
    void SetBaudRate(int v) { Change(baudRate_, v); }
    void SetComPort(int v) { Change(comPort_, v); }
    void SetLastFolder(const GQString& v) { Change(lastFolder_, v); }
    void SetDownloadFolder(const GQString& v) { Change(downloadFolder_, v); }
    void SetLastCamera(const GQString& v) { Change(lastCamera_, v); }
    // 0 best (quality 95), 2 smallest (75), anything else normal (85).
    void SetJPEGCompression(int choice);

    // The quality that a JPEG compression choice stands for.
    static uint16_t JPEGQualityFor(int choice);

protected:
    // A derived class's values changed: the base values are written at the next Save.
    void MarkChanged() { changed_ = true; }

private:
    template <typename T> void Change(T& field, const T& value)
    {
        field = value;
        changed_ = true;
    }
    // The program folder followed by "SAMPLES".
    static GQString SamplesFolder();

    bool changed_ = false;
    int thumbnailSize_ = 0;
    int thumbnailDisplay_ = 0;
    int thumbnailSort_ = 0;
    int nameSetting_ = 0;
    int jpegCompression_ = 0;
    GQString lastFolder_;
    GQString downloadFolder_;
    GQString lastCamera_;
    int installedCameraOcx_ = 0;
    int baudRate_ = 0;
    int comPort_ = 0;
};
