#pragma once
// The document file of a JPEG picture, read and written through the JPEG
// library over the document's own file object. One class serves four kinds
// of JPEG file, told apart by the kind and the file-type code: plain
// (0x1000C), with a camera text segment (0x1000C), Exif (0x10017) and camera
// template (0x10019, whose samples are stored in seven bits).
//
// Thumbnails for the browsers and pictures printed small decode the picture
// reduced by the library (M/8, the smallest that still covers the picture
// fitted into the box); ReadImage always decodes at full size.
#include "gqmimagedoc.h"
#include "gqximagedocfile.h"

#include <memory>

class GQXExifImageDocFile;
class GQXProgress;
struct JpegCompressRecord;
struct JpegDecompressRecord;
class GQXPropertySet;

enum JPEGKind : int32_t {
    JPEGKindPlain = 0,
    JPEGKindCameraText = 1,
    JPEGKindExif = 2,
    JPEGKindCameraTemplate = 3,
};

class GQMJPEGImageDoc : public GQMImageDoc {
public:
    // Sets the property on the document file; a user comment is also
    // rewritten in place in the file.
    virtual void UpdateProperty(PropertyId id, uint16_t type, uint32_t count, const void* value);
};

class GQXJPEGImageDocFile : public GQXImageDocFile, public GQMJPEGImageDoc {
public:
    // A plain JPEG document file (0x1000C), or null.
    static GQXDocumentFile* CreateGQXJPEGImageDocFile();
    // The quality of JPEG document files made afterwards (95 at first).
    static void SetDefaultQuality(uint16_t quality);
    static uint16_t GetDefaultQuality();

    GQXJPEGImageDocFile();
    // Copies the settings, the camera text and the metadata; not the work state.
    GQXJPEGImageDocFile(const GQXJPEGImageDocFile& other);
    ~GQXJPEGImageDocFile() override;

    using GQXImageDocFile::GetWritableMode;
    using GQXImageDocFile::MakeThumbnail;
    using GQMImageDoc::MakeThumbnail;
    using GQXImageDocFile::ReadHeader;

    GQXDocumentFile* Clone() const override;
    // A user comment whose place in the file is known is rewritten there at once.
    int SetProperty(PropertyId id, uint16_t type, uint32_t count, const void* value) override;
    // The thumbnail the Exif block points at, else a JFXX thumbnail stored
    // in the first 1024 bytes: 0 with it as the loaded image; 8 when there is none.
    int LoadThumbnail() override;
    int ReadImage(GQXImage* target, GQXUIContext* context) override;
    // Safe save: a failure leaves the existing file as it was.
    int WriteImage(GQXImage* source, GQXUIContext* context) override;
    int ReadImageHeader(GQXUIContext* context) override;
    void GetReducedSize(int16_t boxWidth, int16_t boxHeight, int16_t& width, int16_t& height) override;
    int ReadReducedImage(GQXImage* target, int16_t boxWidth, int16_t boxHeight, GQXUIContext* context) override;

    // Decodes the stream at the file's current position into target.
    virtual int DecodeImage(GQXImage* target, GQXUIContext* context);
    // Encodes source at the file's current position; the file is open.
    virtual int EncodeImage(GQXImage* source, GQXUIContext* context);
    // The camera text set, else the Exif block's main set, else null.
    virtual GQXPropertySet* GetMetadataPropertySet() const;
    // The Exif block's IFD1 set, or null.
    virtual GQXPropertySet* GetThumbnailPropertySet() const;
    // Takes ownership: group 1 is camera text (kind 1), groups 2 and 3 become
    // the main set of a new Exif block (kind 2, 0x10017).
    virtual void SetMetadataPropertySet(GQXPropertySet* set);
    // Kept by the Exif block; deleted when there is none.
    virtual void SetThumbnailPropertySet(GQXPropertySet* set);
    virtual bool IsExif() const { return kind_ == JPEGKindExif; }
    virtual void SetQuality(int16_t quality);         // clamped to 50..100
    virtual void SetQualityAnyLevel(int16_t quality); // clamped to 1..100
    virtual void SetWriteJFIFHeader(bool write) { writeJFIFHeader_ = write; }
    virtual void SetWriteTablesEarly(bool early) { writeTablesEarly_ = early; }
    virtual void SetSeparateQuantTables(bool separate) { separateQuantTables_ = separate; }
    virtual void SetSevenBitCoding(bool sevenBit) { sevenBitCoding_ = sevenBit; }
    virtual void SetProgressive(bool progressive) { progressive_ = progressive; }
    virtual void SetKind(int32_t kind) { kind_ = kind; }
    // Writes a big-endian word straight to the file; a short write ends the
    // running encode with detail 3.
    virtual void WriteBigEndianWord(uint16_t word);
    // The segments of camera files. The Exif segment: true when written;
    // one that cannot be written whole is left out of the file.
    virtual bool WriteExifSegment(GQXImage* source, JpegCompressRecord& record);
    // A JFXX segment holding the loaded image as a JPEG stream: true when written.
    virtual bool WriteThumbnailSegment(JpegCompressRecord& record);
    virtual void WriteCameraTextSegment(JpegCompressRecord& record);

    int32_t GetKind() const { return kind_; }
    // The Exif block of the file (owned; it uses this document's file), or null.
    GQXExifImageDocFile* GetExifDocument() const;
    // Makes exif the Exif block of the file (kind 2, 0x10017), deleting the one held.
    void AdoptExifDocument(std::unique_ptr<GQXExifImageDocFile> exif);
    int16_t GetQuality() const { return quality_; }
    bool GetWriteJFIFHeader() const { return writeJFIFHeader_; }
    bool GetWriteTablesEarly() const { return writeTablesEarly_; }
    void SetFileType(uint32_t code) { SetFormatId(code); }
    // Where the last camera text segment's picture length is to be patched.
    void SetPictureLengthPosition(uint32_t position, uint32_t pictureStart)
    {
        pictureLengthPosition_ = position;
        pictureStart_ = pictureStart;
    }

private:
    friend class GQMJPEGImageDoc;
    // The library work of one operation, between its recovery point and its end.
    EImageError RunHeader(JpegDecompressRecord& record);
    EImageError RunDecode(JpegDecompressRecord& record, GQXImage* target, GQXProgress& progress);
    EImageError RunEncode(JpegCompressRecord& record, GQXImage* source, GQXProgress& progress);
    void HeaderFromFrame(JpegDecompressRecord& record, bool consultProperties);
    uint16_t ResolutionOrFallback(uint16_t density, PropertyId fallback, bool consultProperties) const;
    int32_t EffectiveKind();
    void WriteEarlyTables(JpegCompressRecord& record);
    void PatchPictureLength();
    void RewriteUserComment(bool exifPrefix);
    // Where the user comment now lies in the file (0, 0: not stored there).
    void SetCommentLocation(uint32_t offset, uint32_t length);
    // The stream position of a JFXX thumbnail in the first 1024 bytes read from the file.
    bool FindStoredThumbnail(uint32_t& position);
    int ReducedScale(int16_t boxWidth, int16_t boxHeight);
    // Makes exif the Exif block held, deleting the previous one; kind and code stay.
    void ReplaceExifDocument(std::unique_ptr<GQXExifImageDocFile> exif);
    // Deletes an Exif block, which uses this document's file and must not delete it.
    struct ExifDetach {
        void operator()(GQXExifImageDocFile* exif) const;
    };

    bool embeddedStream_ = false;
    int32_t kind_ = JPEGKindPlain;
    std::unique_ptr<GQXPropertySet> cameraTextSet_;
    std::unique_ptr<GQXExifImageDocFile, ExifDetach> exif_;
    int16_t quality_;
    bool writeJFIFHeader_ = true;
    bool writeTablesEarly_ = false;
    bool separateQuantTables_ = false;
    uint32_t pictureLengthPosition_ = 0;
    uint32_t pictureStart_ = 0;
    bool sevenBitCoding_ = false;
    bool progressive_ = false;
    // Scale of the next decode in eighths (8 full size; less for reduced decodes).
    int scaleEighths_ = 8;
    // The encode running, so that segment writers can end it.
    JpegCompressRecord* activeEncode_ = nullptr;
};

// A JPEG document file made as a camera template (0x10019, kind 3): a
// 640 x 480 picture whose samples are stored in seven bits, with the camera
// text segment that marks it. Its clone is a plain GQXJPEGImageDocFile of
// the same kind and code.
class GQXJFIFTemplateImageDocFile : public GQXJPEGImageDocFile {
public:
    // A new camera template document file, or null.
    static GQXDocumentFile* CreateGQXJFIFTemplateImageDocFile();
};
