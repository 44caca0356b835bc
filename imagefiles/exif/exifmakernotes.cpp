// Maker notes: the Kestrin, Sanyo and Agfa notes read from the Exif IFD's
// MakerNote value. Each is a 6-byte signature, a 16-bit version and an IFD
// in the block's byte order whose offsets count from the block's header.
#include "gqxexifimagedocfile.h"

#include "exifplan.h"
#include "exifsink.h"
#include "exifsource.h"
#include "gqxpropertyset.h"
#include "propertyids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// All six bytes are compared, so the closing zero, and the blank in the Agfa signature, must match
// too.
constexpr uint8_t kKestrinSignature[6] = {'K', 'E', 'S', 'T', 'R', 0};
constexpr uint8_t kSanyoSignature[6] = {'S', 'A', 'N', 'Y', 'O', 0};
constexpr uint8_t kAgfaSignature[6] = {'A', 'G', 'F', 'A', ' ', 0};
// The value of the maker mark an Agfa note leaves.
constexpr uint16_t kAgfaMark = 3;
// Signature, version and entry count.
constexpr uint32_t kNoteHeaderSize = 10;

} // namespace

// Recognises a note by its signature and reads its entries into the same set as the Exif IFD's. A
// result of 0 covers both a note that was read and one that was not recognised, and ReadEntry then
// goes on to store the MakerNote value itself. Other results are real errors and end the whole
// read.
int GQXExifImageDocFile::ReadMakerNote(uint16_t type, uint32_t count, uint32_t offset, GQXPropertySet* set)
{
    // A note that cannot be read as one stays a plain value (or is skipped with its entry).
    if (type != PropertyUndefined || count < kNoteHeaderSize || !source_->Holds(offset, kNoteHeaderSize))
        return 0;
    uint8_t signature[6];
    if (!source_->Read(offset, signature, 6))
        return 0;
    int kind;
    if (std::memcmp(signature, kKestrinSignature, 6) == 0) {
        kind = kIfdKestrinNote;
        set->SetGroup(3);
    } else if (std::memcmp(signature, kSanyoSignature, 6) == 0) {
        kind = kIfdSanyoNote;
        set->SetGroup(3);
    } else if (std::memcmp(signature, kAgfaSignature, 6) == 0) {
        kind = kIfdAgfaNote;
        if (std::unique_ptr<GQXProperty> mark {new (std::nothrow) GQXProperty()}) {
            mark->Init(PropId::kMakerMark, PropertyShort, 1);
            mark->SetShort(kAgfaMark);
            PublishProperty(*set->Append(std::move(mark)));
        }
        set->SetGroup(6);
    } else {
        return 0;
    }
    // The note's IFD follows the signature and the version.
    uint16_t entries = 0;
    uint32_t exifOffset = 0;
    // The 8 skips six signature bytes and the two of the version, which is not checked.
    // ReadEntries is called rather than ReadIFD, so neither a next link nor an Exif pointer is
    // followed from a note.
    int result = ReadEntries(kind, offset + 8, set, entries, exifOffset);
    // A damaged note must not cost the caller the rest of its metadata, so an unreadable IFD
    // counts as success here.
    return result == kIfdUnreadable ? 0 : result;
}

using namespace ExifLayout;

namespace {

// Picture information without a published quality or camera type.
constexpr uint16_t kDefaultQuality = 0x21;
// Below this a TIFF file's thumbnail is small enough; else it is coded again coarser.
constexpr uint32_t kThumbnailBudget = 4048;

// Writes the eight bytes in front of the note's IFD: the signature and version 1. The entry count
// that completes kNoteHeaderSize comes with the IFD.
void WriteNoteHeader(ExifSink& sink, const uint8_t (&signature)[6])
{
    sink.Write(signature, 6);
    sink.U16(1);
}

// Starts a note at an even position.
uint32_t AlignNoteStart(ExifSink& sink)
{
    if (sink.Position() & 1)
        sink.Write("", 1);
    return sink.Position();
}

} // namespace

// Rebuilds the picture information text from the published quality and camera type and stores it
// in the published set. With neither present it reads "[pictureInfo] Resolution=21[Camera Info]
// Type=Unknown", because the quality 0x21 is printed in hexadecimal; that is 53 characters, stored
// with a count of 54 for the closing zero.
GQXProperty* GQXExifImageDocFile::BuildPictInfo(GQXPropertySet* published)
{
    if (!published)
        return nullptr;
    uint16_t quality = kDefaultQuality;
    if (const GQXProperty* p = published->Find(PropId::kMakerQuality); p && p->GetShort(quality) != 0)
        quality = kDefaultQuality;
    std::string type = "Unknown";
    const uint8_t* bytes = nullptr;
    // The stored text may lack a closing zero, so its length is bounded by the property's byte
    // size.
    if (const GQXProperty* p = published->Find(PropId::kMakerCameraType); p && p->GetBuffer(bytes) == 0)
        type.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), p->GetByteSize()));
    char text[256];
    int length = std::snprintf(text, sizeof text, "[pictureInfo] Resolution=%x[Camera Info] Type=%s", quality,
                               type.c_str());
    // snprintf returns the length the full text would have had; the limit of 255 keeps the count
    // within the buffer when a long camera type was cut off.
    length = std::min<int>(length, sizeof text - 1);
    if (published->SetValue(PropId::kMakerPictureInfo, PropertyAscii, uint32_t(length + 1), text) != 0)
        return nullptr;
    return published->Find(PropId::kMakerPictureInfo);
}

// Writes the note, then fills in the MakerNote entry at makerNoteEntry, which must already be in
// the sink. The picture information is built first because it is planned below as a published
// value. Only the TIFF context gets fixed places and a thumbnail.
int GQXExifImageDocFile::WriteKestrinMakerNote(uint32_t makerNoteEntry, GQXImage* thumbnailImage)
{
    const bool tiff = context_ == kTiffContext;
    if (!tiff)
        thumbnailImage = nullptr;
    GQXPropertySet* published = GetPropertySet();
    BuildPictInfo(published);

    ExifSink& sink = *sink_;
    if (tiff)
        sink.PadTo(kNoteAtLeast, 0);
    uint32_t noteStart = AlignNoteStart(sink);
    uint32_t noteOffset = noteStart - sink.Base();
    WriteNoteHeader(sink, kKestrinSignature);

    using E = ExifPlannedEntry;
    std::vector<E> entries;
    // Plans the published value of id, or the fallback without one. The fallbacks are given tag 0
    // since the real tag is taken from id here. In the chain below, the first failure is carried
    // through and nothing more is planned.
    auto publishedOr = [&](PropertyId id, E fallback, uint32_t atLeast) {
        fallback.tag = PropId::TagOf(id);
        int r = PlanPublished(id, entries, &fallback);
        if (tiff)
            entries.back().minOffset = atLeast;
        return r;
    };
    // The JPEG's size and place are not known yet, so the entry starts empty. It must stay first
    // in the list, where entries.front() finds it after the IFD is written.
    if (thumbnailImage)
        entries.push_back(E::Bytes(0x0100, PropertyUndefined, 0, {}));
    int r = publishedOr(PropId::kShootingRecord, E::Longs(0, {0, 0, 0}), 0);
    r = r ? r : publishedOr(PropId::kMakerQuality, E::Shorts(0, {kDefaultQuality}), 0);
    r = r ? r : publishedOr(PropId::kMakerMacro, E::Shorts(0, {0}), 0);
    r = r ? r : publishedOr(PropId::kMakerColourMode, E::Shorts(0, {0}), 0);
    r = r ? r : publishedOr(PropId::kMakerValue204, E::Rational(0, 10, 10), 0);
    r = r ? r : publishedOr(PropId::kMakerValue205, E::Rational(0, 664, 100), 0);
    r = r ? r : publishedOr(PropId::kMakerValue206, E::Shorts(0, {0, 0, 0}, PropertySShort), 0);
    r = r ? r : publishedOr(PropId::kMakerCameraType, E::Text(0, PropertyAscii, Blanks(8, true)), kCameraTypeAtLeast);
    if (r == 0 && published && published->Find(PropId::kMakerPictureInfo)) {
        r = PlanPublished(PropId::kMakerPictureInfo, entries, nullptr);
        if (tiff)
            entries.back().minOffset = kPictureInfoAtLeast;
    }
    r = r ? r : publishedOr(PropId::kMakerCameraId, E::Text(0, PropertyUndefined, Blanks(32, false)), kCameraIdAtLeast);
    if (r)
        return r;
    if ((r = WritePlannedIfd(entries, nullptr)))
        return r;
    // Taken before the thumbnail is written: the note's count covers the IFD and its values but
    // not the JPEG that follows.
    uint32_t noteEnd = sink.Position();

    if (thumbnailImage) {
        uint32_t thumbnailStart = sink.PadTo(kThumbnailAtLeast, 0xFF);
        std::vector<uint8_t> jpeg;
        // The qualities run from fine to coarse. A JPEG of up to 4048 bytes starting at 2024 ends
        // by 6072, just where the strips may begin; StripDataStart moves them back for a longer
        // one, so an end at 7001 gives 7008.
        if ((r = EncodeThumbnail(thumbnailImage, {75, 65, 55, 45, 35, 25, 15, 5, 1}, true, jpeg, kThumbnailBudget)))
            return r;
        sink.Write(jpeg.data(), uint32_t(jpeg.size()));
        stripDataStart_ = StripDataStart(sink.Position());
        sink.PadTo(stripDataStart_, 0);
        const E& thumbnailEntry = entries.front();
        // In a 12-byte IFD entry the count lies at byte 4 and the value or offset at byte 8.
        sink.PatchU32(thumbnailEntry.entryPosition + 4, uint32_t(jpeg.size()));
        sink.PatchU32(thumbnailEntry.entryPosition + 8, thumbnailStart);
        thumbnailOffset_ = thumbnailStart;
    }
    sink.PatchU32(makerNoteEntry + 4, noteEnd - noteStart);
    sink.PatchU32(makerNoteEntry + 8, noteOffset);
    return 0;
}

// Entries are planned in ascending tag order, as TIFF asks. The maker note follows the IFD's
// values, so its entry goes out empty and WriteAgfaMakerNote fills it in.
int GQXExifImageDocFile::WriteAgfaExifIFD(GQXImage*)
{
    const bool tiff = context_ == kTiffContext;
    using E = ExifPlannedEntry;
    std::vector<E> entries;
    E version = E::Text(0x9000, PropertyUndefined, "0210");
    E focalLength = E::Rational(0x920A, 28, 10);
    int r = PlanPublished(PropId::kExposureTime, entries, nullptr);
    r = r ? r : PlanPublished(PropId::kFNumber, entries, nullptr);
    r = r ? r : PlanPublished(PropId::kExifVersion, entries, &version);
    // The length 4 is given because the value itself ends in a zero byte, which a plain C string
    // would lose.
    if (r == 0 && !tiff)
        entries.push_back(E::Text(0x9101, PropertyUndefined, std::string("\1\2\3\0", 4)));
    r = r ? r : PlanPublished(PropId::kFlash, entries, nullptr);
    r = r ? r : PlanPublished(PropId::kFocalLength, entries, &focalLength);
    if (r)
        return r;
    // An index, not a pointer: the later push_back calls may move the vector's elements.
    size_t makerNote = entries.size();
    entries.push_back(E::Bytes(0x927C, PropertyUndefined, 0, {}));
    entries.push_back(E::Text(0xA000, PropertyUndefined, "0100"));
    entries.push_back(E::Shorts(0xA001, {1}));
    if (!tiff) {
        entries.push_back(E::Shorts(0xA002, {Width()}));
        entries.push_back(E::Shorts(0xA003, {Height()}));
    }
    if ((r = WritePlannedIfd(entries, nullptr)))
        return r;
    return WriteAgfaMakerNote(entries[makerNote].entryPosition);
}

// Needs the position of an Exif entry already written. Here the count runs to the end of the sink,
// so nothing else may be written before it is patched.
int GQXExifImageDocFile::WriteAgfaMakerNote(uint32_t makerNoteEntry)
{
    ExifSink& sink = *sink_;
    uint32_t noteStart = AlignNoteStart(sink);
    WriteNoteHeader(sink, kAgfaSignature);
    using E = ExifPlannedEntry;
    std::vector<E> entries;
    E quality = E::Shorts(0x0201, {1});
    if (int r = PlanPublished(PropId::kMakerQuality, entries, &quality))
        return r;
    if (int r = WritePlannedIfd(entries, nullptr))
        return r;
    sink.PatchU32(makerNoteEntry + 4, sink.Position() - noteStart);
    sink.PatchU32(makerNoteEntry + 8, noteStart - sink.Base());
    return 0;
}
