#pragma once
// One picture in the connected camera as a document file. It has no file
// object: it asks the camera through the camera control, keeps the answers
// in a small cache, answers its name with the camera's name of the picture,
// takes its preview from the camera's thumbnail, downloads the picture (as
// the camera gives it, or as a JPEG) and offers the recording date and the
// continuous-shooting number as properties.
#include "imagefiles/gqximagedocfile.h"

#include <cstdint>
#include <memory>

class GQXCameraCtrl;
class GQXFile;
class GQXMemoryFile;
class GQXProgress;
struct CameraRawPicture;

// The camera's answers about one picture; "not read" until asked.
class CCachedCameraImageData {
public:
    CCachedCameraImageData() { Reset(); }
    virtual ~CCachedCameraImageData() = default;
    void Reset();

    GQString pictureName;
    int32_t recordingTime;   // -2 not read
    int32_t flash;           // -1 not read; 1 fired
    int32_t macro;           // -1 not read; 1 macro
    int32_t quality;
    int32_t protect;         // 1 protected
    int32_t sequenceMarker;  // 256 continuous shooting
    int32_t sequenceNumber;  // read only with marker 256 or 4096
    int32_t marker4096Seen;
    int32_t firstValue;
};

class GQXCameraDocFile : public GQXImageDocFile {
public:
    static constexpr int kNoPicture = -1;

    GQXCameraDocFile(GQXCameraCtrl* control, int32_t pictureIndex);
    // Same control, index and written flag; no cache.
    GQXCameraDocFile(const GQXCameraDocFile& other);
    ~GQXCameraDocFile() override;

    GQXDocumentFile* Clone() const override;
    GQXProperty* GetProperty(PropertyId id) const override;
    int LoadThumbnail() override;
    int GetFileName(GQString& name) const override;
    int ReadHeader(GQXUIContext*) override { return 1; }
    using GQXDocumentFile::ReadHeader;
    // Nothing asks a camera picture for its pixels; writing is refused (status 5).
    int ReadImage(GQXImage*, GQXUIContext*) override;
    int WriteImage(GQXImage*, GQXUIContext*) override;
    int ReadImageHeader(GQXUIContext*) override;

    // The name a downloaded copy is written under: the camera's name when it
    // is a plain file name, else "PIC0" and the picture's number (a camera's
    // name never leads out of the folder it is written into).
    virtual int GetCopyName(GQString& name, int unused = 0) const;
    // The picture's bytes as the camera gives them; the caller deletes *out.
    virtual int DownloadPicture(GQXFile** out, GQXUIContext* context);
    // The picture as a JPEG file: an Exif JPEG unchanged, anything else re-encoded.
    virtual int DownloadAsJPEG(GQXFile** out, GQXUIContext* context);
    // The document file of a downloaded file's format; 0, or 3 when no type takes it.
    virtual int OpenDownloadedFile(GQXFile* file, std::unique_ptr<GQXDocumentFile>& out);
    virtual int DownloadThumbnail(GQXFile** out);
    virtual int GetRecordingTime(uint32_t& time) const;
    virtual int GetPictureName(GQString& name) const;
    virtual int GetProtectFlag(uint8_t& flag) const;
    virtual int GetShotSettings(uint8_t& flash, uint8_t& macro, uint16_t& quality) const;
    // Not offered by any camera: always 1.
    virtual int GetPanoramaInfo(int32_t& first, int32_t& second) const { return 1; }
    virtual int GetFirstInfoValue(uint32_t& value) const;
    virtual int GetContinuousNumber(int32_t& number) const;
    virtual int ReadPictureTag(CCachedCameraImageData& cache) const;
    virtual int ReadPictureInfo(CCachedCameraImageData& cache) const;
    // For controls that hand out pixels instead of files; number is index + 1.
    virtual int DownloadThroughData(int16_t number, GQXFile** out, bool thumbnail, GQXProgress* progress);
    virtual int EncodeRawPicture(const CameraRawPicture& record, GQXImageDocFile* jpeg, GQXFile** out);
    virtual int ReadDocumentHeader(GQXDocumentFile* file);

    GQXCameraCtrl* Control() const { return control_; }
    int32_t PictureIndex() const { return index_; }
    void SetPictureIndex(int32_t index) { index_ = index; }
    bool IsWritten() const { return written_; }
    void SetWritten(bool written) { written_ = written; }

private:
    CCachedCameraImageData& Cache() const;
    // A field of the information record, reading the record while the field is notRead.
    int InfoField(int32_t CCachedCameraImageData::*field, int32_t notRead, int32_t& value) const;
    bool Connected() const;
    // Decodes the document file's picture into a new memory image; 0 or the failure.
    int DecodeDocument(GQXImageDocFile& document, std::unique_ptr<GQXImage>& image);

    GQXCameraCtrl* control_;
    int32_t index_;
    mutable std::unique_ptr<CCachedCameraImageData> cache_;
    bool written_ = false;
};
