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
// Reading takes what can be read, as cameras write blocks with flaws: an
// entry that cannot be stored (a value reaching past the block, count 0, an
// unknown type) is skipped alone, tags out of order are read all the same (a
// repeated tag keeps its first entry), and a sub-IFD that cannot be reached
// (a bad or looping pointer) is dropped alone. Only a block whose header or
// IFD0 cannot be read is refused, with status 9. Every count, offset and size
// is checked against the block before anything is allocated for it, and no
// IFD is walked twice. The byte order is the object's own, read from the
// block's header.
#include "gqmimagedoc.h"
#include "gqximagedocfile.h"

#include "tiff/tifffilestructure.h"

#include <cstdint>
#include <memory>
#include <vector>

class ExifSink;
class ExifSource;
struct ExifPlannedEntry;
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

    GQXPropertySet* GetMainSet() const { return mainSet_.get(); }
    GQXPropertySet* GetThumbnailSet() const { return thumbnailSet_.get(); }
    // Take ownership, deleting the set held.
    void SetMainSet(GQXPropertySet* set);
    void SetThumbnailSet(GQXPropertySet* set);
    uint32_t GetContext() const { return context_; }
    uint32_t GetBasePosition() const { return basePosition_; }

    // Segment context: writes the whole block (and, with thumbnailImage, IFD1
    // and a JPEG thumbnail at file position 2024 or later) at the bound
    // file's current position, from the published set (defaults added to it);
    // the file is left after the block. The size and mode come from mainImage.
    // 0, or the status result; nothing is written on failure.
    int WriteExifBlock(GQXImage* mainImage, GQXImage* thumbnailImage);
    // TIFF context: the size and colour mode (RGB or Gray) of the picture to be written.
    void SetImageInfo(uint16_t width, uint16_t height, uint32_t mode);
    // TIFF context: header, IFD0 with the strip tags, Exif IFD and a maker
    // note carrying the JPEG thumbnail, from position 0; the file is left at
    // the strip data start, where strip i goes at start + i x bytes per strip.
    int WriteExifTiffHead(GQXImage* thumbnailImage);
    int32_t GetStripCount() const { return stripCount_; }
    int32_t GetBytesPerRow() const { return bytesPerRow_; }
    int32_t GetBytesPerStrip() const { return bytesPerStrip_; }
    int32_t GetRowsPerStrip() const { return rowsPerStrip_; }
    uint32_t GetStripDataStart() const { return stripDataStart_; }
    // Rebuilds the maker-note picture information (0x160208) in published; null without a set.
    static GQXProperty* BuildPictInfo(GQXPropertySet* published);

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
    // ReadIFD answers 0, kIfdUnreadable, or the status result when memory runs out.
    static constexpr int kIfdUnreadable = -1;
    int ReadIFD(int kind, uint32_t offset, uint32_t* nextOffset, GQXPropertySet* set);
    // The entries of the IFD whose entry count lies at offset: 0 (count out
    // in count), kIfdUnreadable when the count is out of reach or the IFD was
    // walked before, or the status result when memory runs out. A well-formed
    // Exif IFD pointer's value goes to exifOffset (0 without one).
    int ReadEntries(int kind, uint32_t offset, GQXPropertySet* set, uint16_t& count, uint32_t& exifOffset);
    int ReadEntry(int kind, uint32_t entryOffset, std::vector<bool>& tagsSeen, GQXPropertySet* set,
                  GQXProperty*& stored);
    int ReadMakerNote(uint16_t type, uint32_t count, uint32_t offset, GQXPropertySet* set);
    int ReadInteropIFD(uint16_t type, uint32_t count, uint32_t offset, GQXPropertySet* set);
    // 0 stored; kEntrySkipped; or the status result when memory runs out.
    static constexpr int kEntrySkipped = -1;
    int StoreValue(GQXProperty& property, const TiffEntry& entry);
    // False when the IFD at offset was walked before in this read; else notes it.
    bool FirstWalk(uint32_t offset);
    // Publication into the document's own property set.
    void RouteProperty(const GQXProperty& property);
    void PublishProperty(const GQXProperty& property);
    GQXProperty* AddPublishedValue(PropertyId id, uint16_t type, uint32_t count, const void* value);
    void PublishDate(const GQXProperty& property);
    void PublishUserComment(const GQXProperty& property);
    static bool Accepts(int kind, uint16_t tag);

    // Writing, into the sink of the running write.
    template <typename Body>
    int RunWrite(uint32_t base, Body body);
    int Flush();
    int WriteTiffHeader();
    int WriteIFD0(GQXImage* thumbnailImage, uint32_t* nextField);
    int WriteExifIFD(GQXImage* thumbnailImage);
    int WriteAgfaExifIFD(GQXImage* thumbnailImage);
    int WriteKestrinMakerNote(uint32_t makerNoteEntry, GQXImage* thumbnailImage);
    int WriteAgfaMakerNote(uint32_t makerNoteEntry);
    int WriteInteropIFD(uint32_t pointerEntry);
    int WriteIFD(int kind, GQXPropertySet* set, uint32_t* endOfEntries);
    static bool IsWritableTag(PropertyId id, int kind);
    // The entry of a published value (PlanPublished: or fallback when absent, nothing without one).
    static bool PlanProperty(const GQXProperty& property, ExifPlannedEntry& entry);
    int PlanPublished(PropertyId id, std::vector<ExifPlannedEntry>& entries, const ExifPlannedEntry* fallback);
    int WritePlannedIfd(std::vector<ExifPlannedEntry>& entries, uint32_t* nextField);
    // A JPEG of image at each quality in turn until one is below shortEnough bytes.
    int EncodeThumbnail(GQXImage* image, const std::vector<int16_t>& qualities, bool anyLevel,
                        std::vector<uint8_t>& out, uint32_t shortEnough = 0);

    std::unique_ptr<GQXPropertySet> mainSet_;
    std::unique_ptr<GQXPropertySet> thumbnailSet_;
    uint32_t context_ = kSegmentContext;
    uint32_t basePosition_ = 0;
    uint32_t thumbnailOffset_ = 0;
    // The running read's bytes and byte order.
    ExifSource* source_ = nullptr;
    TiffByteOrder order_ = TiffIntel;
    std::vector<uint32_t> walked_;
    ExifSink* sink_ = nullptr;
    // The strip layout of a TIFF file written in the Exif layout.
    int32_t stripCount_ = 0;
    int32_t bytesPerStrip_ = 0;
    int32_t rowsPerStrip_ = 0;
    int32_t bytesPerRow_ = 0;
    uint32_t stripOffsetsPosition_ = 0;
    uint32_t stripDataStart_ = 0;
};
