// Reading an Exif block into the main, thumbnail and published sets.
#include "gqxexifimagedocfile.h"

#include "exifsource.h"
#include "filetypecodes.h"
#include "gqxpropertyset.h"
#include "propertyids.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Gives null, not an exception, when memory runs out; the caller owns the object.
GQXDocumentFile* GQXExifImageDocFile::CreateGQXExifImageDocFile()
{
    return new (std::nothrow) GQXExifImageDocFile();
}

GQXExifImageDocFile::GQXExifImageDocFile()
{
    SetFormatId(FileTypeExifBlock);
    ResetExifState();
}

// The sets are copied in depth, so that each object can free its own. The source and the list of
// walked offsets belong to a read in progress and are not taken over.
GQXExifImageDocFile::GQXExifImageDocFile(const GQXExifImageDocFile& other)
    : GQXImageDocFile(other), GQMImageDoc(), basePosition_(other.basePosition_), thumbnailOffset_(other.thumbnailOffset_)
{
    if (other.mainSet_)
        mainSet_.reset(new (std::nothrow) GQXPropertySet(*other.mainSet_));
    if (other.thumbnailSet_)
        thumbnailSet_.reset(new (std::nothrow) GQXPropertySet(*other.thumbnailSet_));
}

GQXExifImageDocFile::~GQXExifImageDocFile() = default;

GQXDocumentFile* GQXExifImageDocFile::Clone() const
{
    return new (std::nothrow) GQXExifImageDocFile(*this);
}

// The block is handled as metadata alone, so the picture calls just set the unsupported status.
int GQXExifImageDocFile::ReadImage(GQXImage*, GQXUIContext*)
{
    return SetStatus(ImageErrorUnsupported);
}

int GQXExifImageDocFile::WriteImage(GQXImage*, GQXUIContext*)
{
    return SetStatus(ImageErrorUnsupported);
}

int GQXExifImageDocFile::ReadImageHeader(GQXUIContext*)
{
    return SetStatus(ImageErrorUnsupported);
}

void GQXExifImageDocFile::ResetExifState()
{
    mainSet_.reset();
    thumbnailSet_.reset();
    basePosition_ = 0;
    thumbnailOffset_ = 0;
}

// Returns 1 with the thumbnail's file position, or 0 when there is none; offset 0 marks the
// latter. A block based at 12 with its thumbnail at offset 500 gives 512. After ReadExifIFD the
// base is 0 and the offset is the position.
int GQXExifImageDocFile::GetThumbnailPosition(uint32_t& position) const
{
    if (thumbnailOffset_ == 0) {
        position = 0;
        return 0;
    }
    position = basePosition_ + thumbnailOffset_;
    return 1;
}

// Takes ownership. Passing the set already held must do nothing, as reset would delete it and keep
// the dangling pointer.
void GQXExifImageDocFile::SetMainSet(GQXPropertySet* set)
{
    if (set != mainSet_.get())
        mainSet_.reset(set);
}

void GQXExifImageDocFile::SetThumbnailSet(GQXPropertySet* set)
{
    if (set != thumbnailSet_.get())
        thumbnailSet_.reset(set);
}

// Loads the block from the file's current position and hands it to the overload for memory. An
// empty or failed read becomes a length of 0, which then fails at the header as bad metadata.
int GQXExifImageDocFile::ReadExifBlock(uint32_t length)
{
    GQXFile* file = GetFile();
    if (!file)
        return SetStatus(ImageErrorBadMetadata);
    uint32_t base = file->Seek(1, 0);
    if (base == GQXFile::kBadPosition)
        return SetStatus(ImageErrorBadMetadata);
    // The whole block in one read; a file that ends early gives a shorter block.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length ? length : 1]);
    if (!bytes)
        return SetStatus(ImageErrorNoMemory);
    int32_t got = length ? file->Read(bytes.get(), length) : 0;
    return ReadExifBlock(bytes.get(), got > 0 ? uint32_t(got) : 0, base);
}

int GQXExifImageDocFile::ReadExifBlock(const uint8_t* bytes, uint32_t length, uint32_t basePosition)
{
    context_ = kSegmentContext;
    basePosition_ = basePosition;
    ExifMemorySource source(bytes, length);
    return ReadBlock(source);
}

// Reads the header, walks IFD0 and then IFD1, and fills three sets: main and thumbnail with what
// the IFDs hold, published with the chosen copies. The published set is installed before the first
// walk because RouteProperty adds to it while entries are read. The other two stay local until the
// end, so a failed read leaves neither in place.
int GQXExifImageDocFile::ReadBlock(ExifSource& source)
{
    source_ = &source;
    walked_.clear();
    // The source lives in the caller's frame, so source_ must be cleared on every way out of this
    // method.
    struct Done {
        ExifSource*& source;
        ~Done() { source = nullptr; }
    } done{source_};

    uint8_t header[kTiffHeaderSize];
    if (!source.Read(0, header, kTiffHeaderSize))
        return SetStatus(ImageErrorBadMetadata);
    order_ = TiffOrderOf(header);
    // A TIFF header is two bytes of byte order, the number 42 in that order and the offset of
    // IFD0.
    if (TiffGetU16(order_, header + 2) != 42)
        return SetStatus(ImageErrorBadMetadata);
    uint32_t ifd0 = TiffGetU32(order_, header + 4);

    SetMainSet(nullptr);
    SetThumbnailSet(nullptr);
    SetPropertySet(nullptr);
    thumbnailOffset_ = 0;
    auto* published = new (std::nothrow) GQXPropertySet();
    if (!published)
        return SetStatus(ImageErrorNoMemory);
    published->SetGroup(2);
    SetPropertySet(published);
    std::unique_ptr<GQXPropertySet> main(new (std::nothrow) GQXPropertySet());
    if (!main)
        return SetStatus(ImageErrorNoMemory);
    main->SetGroup(2);

    uint32_t next = 0;
    int result = ReadIFD(kIfdMain, ifd0, &next, main.get());
    if (result == kIfdUnreadable)
        return SetStatus(ImageErrorBadMetadata);
    if (result)
        return result;
    // IFD1 describes the thumbnail; one that cannot be read leaves the block without it.
    std::unique_ptr<GQXPropertySet> thumbnail;
    // Zero means no further IFD. The signed test also turns down offsets of 2 GiB and more. A link
    // back to IFD0 is caught by FirstWalk and leaves the block without a thumbnail.
    if (int32_t(next) > 0) {
        thumbnail.reset(new (std::nothrow) GQXPropertySet());
        if (!thumbnail)
            return SetStatus(ImageErrorNoMemory);
        result = ReadIFD(kIfdMain, next, nullptr, thumbnail.get());
        if (result == kIfdUnreadable)
            thumbnail.reset();
        else if (result)
            return result;
    }
    if (const GQXProperty* format = thumbnail ? thumbnail->Find(PropId::kJpegInterchangeFormat) : nullptr) {
        uint32_t offset = 0;
        if (format->GetType() == PropertyLong && format->GetCount() == 1 && format->GetLong(offset) == 0)
            thumbnailOffset_ = offset;
    }
    SetMainSet(main.release());
    SetThumbnailSet(thumbnail.release());
    return 0;
}

// Reads the Exif IFD of a TIFF file straight from the file, where offsets count from its start and
// the base is therefore 0. The walk fills a temporary set that is dropped at the end; what lasts
// are the published copies and a thumbnail offset found in a Kestrin note.
int GQXExifImageDocFile::ReadExifIFD(uint32_t offset)
{
    context_ = kTiffContext;
    GQXFile* file = GetFile();
    SetMainSet(nullptr);
    SetThumbnailSet(nullptr);
    SetPropertySet(nullptr);
    basePosition_ = 0;
    thumbnailOffset_ = 0;
    if (!file)
        return SetStatus(ImageErrorBadMetadata);
    auto* published = new (std::nothrow) GQXPropertySet();
    if (!published)
        return SetStatus(ImageErrorNoMemory);
    published->SetGroup(4);
    SetPropertySet(published);
    std::unique_ptr<GQXPropertySet> temporary(new (std::nothrow) GQXPropertySet());
    if (!temporary)
        return SetStatus(ImageErrorNoMemory);
    temporary->SetGroup(4);

    // The TIFF file's own header gives the byte order of its Exif IFD.
    ExifFileSource source(*file);
    uint8_t pair[2];
    if (!source.Read(0, pair, 2))
        return SetStatus(ImageErrorBadMetadata);
    order_ = TiffOrderOf(pair);
    source_ = &source;
    walked_.clear();
    int result = ReadIFD(kIfdExif, offset, nullptr, temporary.get());
    source_ = nullptr;
    return result == kIfdUnreadable ? SetStatus(ImageErrorBadMetadata) : result;
}

// Tells whether offset is new in this read and records it. The list is shared by IFDs and notes
// alike and cleared when a read starts, so IFDs that point at each other cannot keep ReadIFD
// recursing.
bool GQXExifImageDocFile::FirstWalk(uint32_t offset)
{
    if (std::find(walked_.begin(), walked_.end(), offset) != walked_.end())
        return false;
    walked_.push_back(offset);
    return true;
}

// Reads one table of entries without following its links; exifOffset hands the Exif pointer back
// to ReadIFD, or stays 0. An IFD already walked counts as unreadable.
int GQXExifImageDocFile::ReadEntries(int kind, uint32_t offset, GQXPropertySet* set, uint16_t& count,
                                     uint32_t& exifOffset)
{
    exifOffset = 0;
    uint8_t raw[2];
    if (!FirstWalk(offset) || !source_->Read(offset, raw, 2))
        return kIfdUnreadable;
    count = TiffGetU16(order_, raw);
    // One flag for each possible 16-bit tag, new for each IFD, so the same tag may occur again in
    // another one.
    std::vector<bool> tagsSeen(0x10000);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: an IFD at 8 has them at 10, 22, 34.
        // The sum is made in 64 bits so that an offset near 4 GiB cannot wrap round to the start.
        uint64_t at = uint64_t(offset) + 2 + uint64_t(kTiffEntrySize) * i;
        // An IFD cut off by the end of the block keeps the entries before the cut.
        if (!source_->Holds(at, kTiffEntrySize))
            break;
        GQXProperty* stored = nullptr;
        if (int result = ReadEntry(kind, uint32_t(at), tagsSeen, set, stored))
            return result;
        if (stored && stored->GetId() == PropId::kExifIfdPointer)
            stored->GetLong(exifOffset);
    }
    return 0;
}

int GQXExifImageDocFile::ReadIFD(int kind, uint32_t offset, uint32_t* nextOffset, GQXPropertySet* set)
{
    uint16_t count = 0;
    uint32_t exifOffset = 0;
    if (int result = ReadEntries(kind, offset, set, count, exifOffset))
        return result;
    if (nextOffset) {
        // A link that cannot be read is no link.
        uint8_t raw[4];
        // The link follows the last entry the count promises: an IFD at 8 with 10 entries has it
        // at 8 + 2 + 120 = 130. An IFD cut short has no readable link there and gives 0.
        uint64_t at = uint64_t(offset) + 2 + uint64_t(kTiffEntrySize) * count;
        *nextOffset = source_->Holds(at, 4) && source_->Read(uint32_t(at), raw, 4) ? TiffGetU32(order_, raw) : 0;
    }
    // The Exif IFD goes into the same set, after this IFD's entries; one out
    // of reach is dropped alone.
    if (exifOffset > 0) {
        int result = ReadIFD(kIfdExif, exifOffset, nullptr, set);
        if (result != kIfdUnreadable)
            return result;
    }
    return 0;
}

// The same number can stand for different things in different IFDs, so each kind has its own test;
// an unknown kind accepts nothing.
bool GQXExifImageDocFile::Accepts(int kind, uint16_t tag)
{
    switch (kind) {
    case kIfdMain:
        return IsTiffTag(tag);
    case kIfdExif:
        return IsExifTag(tag);
    case kIfdSanyoNote:
        return IsSanyoNoteTag(tag);
    case kIfdKestrinNote:
        return IsKestrinNoteTag(tag);
    case kIfdInterop:
        return IsInteropTag(tag);
    case kIfdAgfaNote:
        return IsAgfaNoteTag(tag);
    default:
        return false;
    }
}

// Reads one entry, follows it if it is a maker note or interoperability pointer, then stores and
// routes its value. A skipped entry returns 0 with stored null; a nonzero result ends the walk.
int GQXExifImageDocFile::ReadEntry(int kind, uint32_t entryOffset, std::vector<bool>& tagsSeen,
                                   GQXPropertySet* set, GQXProperty*& stored)
{
    stored = nullptr;
    uint8_t raw[kTiffEntrySize];
    if (!source_->Read(entryOffset, raw, kTiffEntrySize))
        return 0;
    TiffEntry entry = TiffDecodeEntry(order_, raw);
    // Tags out of order are read all the same; a repeated tag keeps its first entry.
    if (tagsSeen[entry.tag])
        return 0;
    // Marked before the entry is checked, so a first entry that is then refused still shuts out
    // later ones with the same tag.
    tagsSeen[entry.tag] = true;
    if (!Accepts(kind, entry.tag)) {
        // A Kestrin note in a TIFF file points at the picture's JPEG thumbnail.
        if (kind == kIfdKestrinNote && entry.tag == PropId::TagOf(PropId::kMakerThumbnail) &&
            context_ == kTiffContext)
            thumbnailOffset_ = entry.value;
        return 0;
    }

    PropertyId id = PropId::Make(kind == kIfdMain ? PropId::kGroupTiff : PropId::kGroupExif, entry.tag);
    // A sub-IFD pointer or maker note of the wrong type is skipped, and what it points at with it.
    if (id == PropId::kExifIfdPointer && (entry.type != PropertyLong || entry.count != 1))
        return 0;
    // The note's own values go into the set first, ahead of the MakerNote entry itself; the
    // interoperability values likewise precede their pointer.
    if (id == PropId::kMakerNote) {
        if (entry.type != PropertyUndefined)
            return 0;
        if (int result = ReadMakerNote(entry.type, entry.count, entry.value, set))
            return result;
    } else if (id == PropId::kInteropIfdPointer) {
        if (int result = ReadInteropIFD(entry.type, entry.count, entry.value, set))
            return result;
    }

    std::unique_ptr<GQXProperty> owned(new (std::nothrow) GQXProperty());
    if (!owned)
        return 0;
    owned->Init(id, entry.type, entry.count);
    // The value is set before Append, so a skipped entry leaves nothing in the set and
    // RouteProperty sees a complete property.
    if (int result = StoreValue(*owned, entry))
        return result == kEntrySkipped ? 0 : result;
    GQXProperty* property = set->Append(std::move(owned));
    stored = property;
    RouteProperty(*property);
    return 0;
}

// Gives property its value (inline, or read from the block).
int GQXExifImageDocFile::StoreValue(GQXProperty& property, const TiffEntry& entry)
{
    // Count 0 or a field type outside 1..12 gives no storage.
    if (property.GetStorageKind() == GQXProperty::kNoStorage)
        return kEntrySkipped;
    // Up to 4 bytes sit in the entry itself: two SHORTs do, while one RATIONAL takes 8 and is read
    // from its offset. The size is kept in 64 bits because a large count times the element size
    // can pass 32.
    uint64_t size = TiffValueSize(entry.type, entry.count);
    const uint8_t* value = reinterpret_cast<const uint8_t*>(&entry.value);
    std::unique_ptr<uint8_t[]> buffer;
    if (size > 4) {
        // Checked before anything is allocated: the value must lie in the block.
        if (!source_->Holds(entry.value, size))
            return kEntrySkipped;
        buffer.reset(new (std::nothrow) uint8_t[size]);
        if (!buffer)
            return SetStatus(ImageErrorNoMemory);
        if (!source_->Read(entry.value, buffer.get(), uint32_t(size)))
            return kEntrySkipped;
        // Values read from the block are still in its byte order and are swapped in place, element
        // by element, according to the type.
        TiffSwapElements(order_, entry.type, buffer.get(), entry.count);
        value = buffer.get();
    }
    int stored = property.SetFromBytes(value);
    if (stored != 0)
        return stored == GQXProperty::kNoMemory ? SetStatus(ImageErrorNoMemory) : kEntrySkipped;
    // Records where the bytes lie in the file, not in the block: base 12 and offset 200 give 212.
    // Inline values get no location here.
    if (size > 4)
        property.SetStoredLocation(basePosition_ + entry.value, uint32_t(size));
    return 0;
}

// An interoperability IFD that cannot be read is dropped alone; ReadEntry still stores the
// pointer.
int GQXExifImageDocFile::ReadInteropIFD(uint16_t, uint32_t, uint32_t offset, GQXPropertySet* set)
{
    int result = ReadIFD(kIfdInterop, offset, nullptr, set);
    return result == kIfdUnreadable ? 0 : result;
}
