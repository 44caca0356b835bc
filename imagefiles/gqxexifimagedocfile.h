#pragma once
// The document file of an Exif metadata block: a TIFF structure (IFD0, the
// Exif IFD, the interoperability IFD, a maker note and an IFD1 describing a
// JPEG thumbnail) inside a JPEG file's APP1 segment (the segment context) or
// a TIFF file (the TIFF context). It never holds pixels.
//
// Reading fills three property sets: the main set (IFD0, Exif IFD,
// interoperability IFD, maker note), the thumbnail set (IFD1), and the
// published set: the document file's own property set, holding copies of
// the values the rest of the system reads. The owner copies the published
// set. Offsets inside the block count from its TIFF header (the base
// position); stored locations of values are absolute file positions.
//
// Every value is bounded by the block: one reaching past it ends the read
// with status 9 before anything is allocated for it. The byte order is the
// object's own, read from the block's header.
#include "gqmimagedoc.h"
#include "gqximagedocfile.h"
#include "tiff/tifffilestructure.h"

#include <cstdint>

class ExifSource;
class GQXProperty;
class GQXPropertySet;

class GQXExifImageDocFile : public GQXImageDocFile, public GQMImageDoc {
public:
    // Where the block lives; set first by every read and write.
    enum Context : uint32_t { kTiffContext = 0, kSegmentContext = 1 };
    // The IFD being read or written, which decides the tags accepted.
    enum IfdKind : int {
        kIfdMain = 1, // IFD0 or IFD1
        kIfdExif = 2,
        kIfdSanyoNote = 3,
        kIfdKestrinNote = 4,
        kIfdInterop = 5,
        kIfdAgfaNote = 6,
    };

    // A new Exif document file (0x10016), or null.
    static GQXDocumentFile* CreateGQXExifImageDocFile();

    GQXExifImageDocFile();
    // Copies the document-file part, both sets, the base position and the thumbnail offset.
    GQXExifImageDocFile(const GQXExifImageDocFile& other);
    ~GQXExifImageDocFile() override;

    using GQXImageDocFile::GetWritableMode;
    using GQXImageDocFile::MakeThumbnail;
    using GQMImageDoc::MakeThumbnail;
    using GQXImageDocFile::ReadHeader;

    GQXDocumentFile* Clone() const override;
    // An Exif block holds no picture: status 5.
    int ReadImage(GQXImage* target, GQXUIContext* context) override;
    int WriteImage(GQXImage* source, GQXUIContext* context) override;
    int ReadImageHeader(GQXUIContext* context) override;

    // Forgets both sets (without deleting them), the base position and the thumbnail offset.
    void ResetExifState();
    // 1 with the thumbnail's absolute file position when the block names one; else 0 with 0.
    int GetThumbnailPosition(uint32_t& position) const;

    // Segment context: reads the length bytes of the block at the bound
    // file's current position in one read. 0, or the status result.
    int ReadExifBlock(uint32_t length);
    // The same over bytes already in memory that lay at basePosition in the file.
    int ReadExifBlock(const uint8_t* bytes, uint32_t length, uint32_t basePosition);
    // TIFF context: the Exif IFD at that absolute position of the bound TIFF
    // file, values bounded by the file. Only the published set remains.
    int ReadExifIFD(uint32_t offset);

    GQXPropertySet* GetMainSet() const { return mainSet_; }
    GQXPropertySet* GetThumbnailSet() const { return thumbnailSet_; }
    // Take ownership, deleting the set held.
    void SetMainSet(GQXPropertySet* set);
    void SetThumbnailSet(GQXPropertySet* set);
    uint32_t GetContext() const { return context_; }
    uint32_t GetBasePosition() const { return basePosition_; }

    // Tag filters: true when the IFD of that kind keeps the tag.
    static bool IsTiffTag(uint16_t tag);
    static bool IsExifTag(uint16_t tag);
    static bool IsInteropTag(uint16_t tag);
    static bool IsKestrinNoteTag(uint16_t tag);
    static bool IsSanyoNoteTag(uint16_t tag);
    static bool IsAgfaNoteTag(uint16_t tag);

private:
    // Reading, over the source of the running read.
    int ReadBlock(ExifSource& source);
    int ReadIFD(int kind, uint32_t offset, uint32_t* nextOffset, GQXPropertySet* set);
    int ReadEntry(int kind, uint32_t entryOffset, uint16_t& lastTag, GQXPropertySet* set, GQXProperty*& stored);
    int ReadMakerNote(uint16_t type, uint32_t count, uint32_t offset, GQXPropertySet* set);
    int ReadInteropIFD(uint16_t type, uint32_t count, uint32_t offset, GQXPropertySet* set);
    bool StoreValue(GQXProperty& property, const TiffEntry& entry, int& result);
    // Publication into the document's own property set.
    void RouteProperty(const GQXProperty& property);
    void PublishProperty(const GQXProperty& property);
    GQXProperty* AddPublishedValue(PropertyId id, uint16_t type, uint32_t count, const void* value);
    void PublishDate(const GQXProperty& property);
    void PublishUserComment(const GQXProperty& property);
    static bool Accepts(int kind, uint16_t tag);

    GQXPropertySet* mainSet_ = nullptr;
    GQXPropertySet* thumbnailSet_ = nullptr;
    uint32_t context_ = kSegmentContext;
    uint32_t basePosition_ = 0;
    uint32_t thumbnailOffset_ = 0;
    // The running read's bytes and byte order.
    ExifSource* source_ = nullptr;
    TiffByteOrder order_ = TiffIntel;
};
