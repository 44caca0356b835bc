// Writing an Exif block: in a JPEG file's segment (header, IFD0, Exif IFD,
// maker note, interoperability IFD, IFD1 and the JPEG thumbnail) or at the
// start of a TIFF file in the Exif layout (header, IFD0 with the strip
// tags, Exif IFD, maker note with the thumbnail, the strip tables). The
// values are the published set's, with defaults for what it lacks.
#include "gqxexifimagedocfile.h"

#include "exifplan.h"
#include "exifsink.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "propertyids.h"

#include "framework/files/gqxfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqximage.h"
#include "platform/system/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <new>

using namespace ExifLayout;

namespace {

// Rows of the strips of a TIFF file in the Exif layout fill at most this.
constexpr int32_t kStripBudget = 61440;
constexpr int16_t kSegmentThumbnailQuality = 67;
// The comment block: 8 bytes of character code and 117 of text.
constexpr uint32_t kCommentTextBytes = 117;
constexpr uint32_t kCommentBlockBytes = 8 + kCommentTextBytes;

std::string CurrentDateTime()
{
    std::time_t now = platform::CurrentClock().Now();
    std::tm local {};
    localtime_r(&now, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Always the 19 characters of the field, whatever the year.
    std::string stamp = text;
    stamp.resize(19, ' ');
    return stamp;
}

// A published resolution rounded to whole dots per inch; false when absent or not a number.
bool WholeResolution(const GQXPropertySet* set, PropertyId id, uint32_t& value)
{
    const GQXProperty* p = set ? set->Find(id) : nullptr;
    double d;
    if (!p || p->GetDouble(d) != 0)
        return false;
    // Rounds halves up, so 299.5 gives 300, and clamps before the cast, since converting a double
    // outside the range of uint32_t is undefined. On the false return above, value stays
    // untouched, which lets WriteIFD0 keep its default of 72.
    d = std::floor(d + 0.5);
    value = d <= 0 ? 0 : d >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                             : uint32_t(d);
    return true;
}

// The published orientation (1 to 8), or 1 without a usable one.
uint16_t PublishedOrientation(const GQXPropertySet* set)
{
    const GQXProperty* p = set ? set->Find(PropId::kOrientation) : nullptr;
    uint32_t value = 0;
    if (!p || p->GetUnsigned(value) != 0 || value < 1 || value > 8)
        return 1;
    return uint16_t(value);
}

} // namespace

// Writes the whole sink at its base in one call, then puts the file at the sink's position. The
// body given to RunWrite thus chooses where the caller continues: WriteExifTiffHead leaves it at
// the first strip. A null file, a short write or a seek that lands elsewhere fails.
int GQXExifImageDocFile::Flush()
{
    GQXFile* file = GetFile();
    const std::vector<uint8_t>& bytes = sink_->Bytes();
    if (!file || file->Seek(0, int32_t(sink_->Base())) != sink_->Base() ||
        file->Write(bytes.data(), uint32_t(bytes.size())) != int32_t(bytes.size()))
        return SetStatus(ImageErrorBadContent);
    // The caller goes on where the block's writer stopped.
    if (file->Seek(0, int32_t(sink_->Position())) != sink_->Position())
        return SetStatus(ImageErrorBadContent);
    return 0;
}

// Runs one write into a sink at base, and hands the bytes to the file when it succeeded.
template <typename Body>
int GQXExifImageDocFile::RunWrite(uint32_t base, Body body)
{
    // The sink lives in this stack frame and sink_ lends it to the nested writers while body()
    // runs, so the pointer is cleared before returning. A nonzero result skips Flush, and a failed
    // allocation below becomes a status here.
    ExifSink sink(base);
    sink_ = &sink;
    int result;
    try {
        result = body();
        if (result == 0)
            result = Flush();
    } catch (const std::bad_alloc&) {
        result = SetStatus(ImageErrorNoMemory);
    }
    sink_ = nullptr;
    return result;
}

void GQXExifImageDocFile::SetImageInfo(uint16_t width, uint16_t height, uint32_t mode)
{
    SetHeader(width, height, static_cast<ColourMode>(mode), XResolution(), YResolution());
}

// The 8 in the last four bytes is the offset of IFD0, directly behind this 8-byte header, so
// WriteIFD0 has to come next. Works only inside RunWrite, where sink_ is set.
int GQXExifImageDocFile::WriteTiffHeader()
{
    if (!sink_)
        return SetStatus(ImageErrorBadContent);
    order_ = TiffIntel;
    static constexpr uint8_t kHeader[kTiffHeaderSize] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    sink_->Write(kHeader, kTiffHeaderSize);
    return 0;
}

// Builds the block at the file's current position. The link to IFD1 and the thumbnail's offset and
// length are known only later, so they are written as zero and patched. Values stored in the block
// count from basePosition_, while patch positions count from the start of the file.
int GQXExifImageDocFile::WriteExifBlock(GQXImage* mainImage, GQXImage* thumbnailImage)
{
    context_ = kSegmentContext;
    if (mainImage)
        SetHeader(uint16_t(mainImage->Width()), uint16_t(mainImage->Height()), mainImage->Mode(),
                  mainImage->Resolution(), mainImage->Resolution());
    GQXFile* file = GetFile();
    if (!file)
        return SetStatus(ImageErrorWrite);
    basePosition_ = file->Seek(1, 0);
    thumbnailOffset_ = 0;
    return RunWrite(basePosition_, [&] {
        uint32_t nextField = 0;
        if (int result = WriteTiffHeader())
            return result;
        if (int result = WriteIFD0(nullptr, &nextField))
            return result;
        if (!thumbnailImage)
            return 0;

        auto* set = new (std::nothrow) GQXPropertySet();
        if (!set)
            return SetStatus(ImageErrorNoMemory);
        SetThumbnailSet(set);
        const uint16_t jpegCompression = 6, inches = 2;
        const uint32_t resolution[2] = {72, 1}, zero = 0;
        set->SetValue(PropId::kCompression, PropertyShort, 1, &jpegCompression);
        set->SetValue(PropId::kXResolution, PropertyRational, 1, resolution);
        set->SetValue(PropId::kYResolution, PropertyRational, 1, resolution);
        set->SetValue(PropId::kResolutionUnit, PropertyShort, 1, &inches);
        set->SetValue(PropId::kJpegInterchangeFormat, PropertyLong, 1, &zero);
        set->SetValue(PropId::kJpegInterchangeFormatLength, PropertyLong, 1, &zero);

        // nextField is a file position but the link stored there is an offset from the base, hence
        // Offset(). IFD1 starts where the sink stands now, so nothing may be written between this
        // patch and WriteIFD.
        sink_->PatchU32(nextField, sink_->Offset());
        uint32_t endOfEntries = 0;
        if (int result = WriteIFD(kIfdMain, set, &endOfEntries))
            return result;

        sink_->SeekToEnd();
        if (sink_->PadTo(kThumbnailAtLeast, 0) & 1)
            sink_->Write("", 1);
        thumbnailOffset_ = sink_->Offset();
        std::vector<uint8_t> jpeg;
        if (int result = EncodeThumbnail(thumbnailImage, {kSegmentThumbnailQuality}, false, jpeg))
            return result;
        sink_->Write(jpeg.data(), uint32_t(jpeg.size()));
        // endOfEntries lies just behind the last 12-byte entry, whose value is its final 4 bytes.
        // The length must therefore be the last entry and the offset the one before: with
        // endOfEntries at 200 they are patched at 196 and 184. A tag added behind these two would
        // shift both patches onto other fields.
        sink_->PatchU32(endOfEntries - 4, uint32_t(jpeg.size()));
        sink_->PatchU32(endOfEntries - 16, thumbnailOffset_);
        return 0;
    });
}

// Writes what precedes the pixels and leaves the file at the start of the first strip. The strip
// offsets are filled in last, because the start of the strip data is derived from where WriteIFD0
// and the writers it calls have ended.
int GQXExifImageDocFile::WriteExifTiffHead(GQXImage* thumbnailImage)
{
    context_ = kTiffContext;
    GQXFile* file = GetFile();
    if (!file)
        return SetStatus(ImageErrorBadContent);
    basePosition_ = 0;
    thumbnailOffset_ = 0;
    return RunWrite(0, [&] {
        if (int result = WriteTiffHeader())
            return result;
        if (int result = WriteIFD0(thumbnailImage, nullptr))
            return result;
        sink_->SeekToEnd();
        stripDataStart_ = StripDataStart(sink_->Position());
        sink_->PadTo(stripDataStart_, 0);
        // Strips follow one another without gaps: at 61440 bytes each, the third starts 122880
        // past the first. With a single strip, stripOffsetsPosition_ is the value field inside the
        // entry, so the same patch serves.
        for (int32_t i = 0; i < stripCount_; ++i)
            sink_->PatchU32(stripOffsetsPosition_ + 4 * uint32_t(i), stripDataStart_ + uint32_t(i * bytesPerStrip_));
        sink_->SeekTo(stripDataStart_);
        return 0;
    });
}

// Turns a property into an entry's raw bytes. A buffered value is copied as it stands, without
// swapping, while an inline one is split low byte first, so a short of 0x0102 becomes 02 01. False
// means the value could not be read.
bool GQXExifImageDocFile::PlanProperty(const GQXProperty& property, ExifPlannedEntry& entry)
{
    entry = ExifPlannedEntry {};
    entry.tag = PropId::TagOf(property.GetId());
    entry.type = property.GetType();
    entry.count = property.GetCount();
    uint32_t size = property.GetByteSize();
    const uint8_t* bytes = nullptr;
    if (property.GetBuffer(bytes) == 0) {
        entry.data.assign(bytes, bytes + size);
        return true;
    }
    uint8_t b;
    uint16_t s;
    uint32_t l;
    switch (property.GetStorageKind()) {
    case GQXProperty::kInlineByte:
        if (property.GetByte(b) != 0)
            return false;
        entry.data = {b};
        return true;
    case GQXProperty::kInlineShort:
        if (property.GetShort(s) != 0)
            return false;
        entry.data = {uint8_t(s), uint8_t(s >> 8)};
        return true;
    case GQXProperty::kInlineLong:
        if (property.GetLong(l) != 0)
            return false;
        entry.data = {uint8_t(l), uint8_t(l >> 8), uint8_t(l >> 16), uint8_t(l >> 24)};
        return true;
    default:
        return false;
    }
}

// Adds the published value, else a copy of fallback, else nothing, and returns 0 in all three
// cases. A published value that cannot be read is an error and does not bring in the fallback.
// Entries land in call order and nothing sorts them later, so callers have to ask in ascending tag
// order, as TIFF requires.
int GQXExifImageDocFile::PlanPublished(PropertyId id, std::vector<ExifPlannedEntry>& entries,
                                       const ExifPlannedEntry* fallback)
{
    const GQXPropertySet* published = GetPropertySet();
    const GQXProperty* property = published ? published->Find(id) : nullptr;
    if (!property) {
        if (fallback)
            entries.push_back(*fallback);
        return 0;
    }
    ExifPlannedEntry entry;
    if (!PlanProperty(*property, entry))
        return SetStatus(ImageErrorBadContent);
    entries.push_back(std::move(entry));
    return 0;
}

// Lays out one IFD at the sink's position: a first pass gives each value over 4 bytes an offset,
// then the entries are written, then those values in the same order. On return each entry holds
// the file positions of itself and its value, and the sink stands right behind the last value.
int GQXExifImageDocFile::WritePlannedIfd(std::vector<ExifPlannedEntry>& entries, uint32_t* nextField)
{
    ExifSink& sink = *sink_;
    const uint32_t count = uint32_t(entries.size());
    std::vector<uint32_t> offsets(count, 0);
    // Values start behind the 2-byte count, the 12-byte entries and the 4-byte link. With the sink
    // at offset 8 and three entries that is 8 + 2 + 36 + 4 = 50; a 19-byte value there puts the
    // next at 70, as odd sizes take a padding byte. The sum has 64 bits so that the check below
    // sees an overflow before anything is written.
    uint64_t running = uint64_t(sink.Offset()) + 2 + 12 * uint64_t(count) + 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = uint32_t(entries[i].data.size());
        if (size <= 4)
            continue;
        running = std::max<uint64_t>(running, entries[i].minOffset);
        offsets[i] = uint32_t(running);
        running += size + (size & 1);
    }
    if (running > std::numeric_limits<uint32_t>::max())
        return SetStatus(ImageErrorBadContent);
    sink.U16(uint16_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        ExifPlannedEntry& e = entries[i];
        e.entryPosition = sink.Position();
        e.dataPosition = e.entryPosition + 8;
        sink.U16(e.tag);
        sink.U16(e.type);
        sink.U32(e.count);
        // running is now the end of all values, so this entry points at whatever is written next.
        // The caller must start the target IFD there at once.
        if (e.pointsPastValues) {
            sink.U32(uint32_t(running));
        } else if (e.data.size() > 4) {
            sink.U32(offsets[i]);
        } else {
            uint8_t field[4] = {};
            std::copy(e.data.begin(), e.data.end(), field);
            sink.Write(field, 4);
        }
    }
    if (nextField)
        *nextField = sink.Position();
    // Zero ends the chain of IFDs unless the caller patches in a link through nextField.
    sink.U32(0);
    for (uint32_t i = 0; i < count; ++i) {
        ExifPlannedEntry& e = entries[i];
        if (e.data.size() <= 4)
            continue;
        sink.PadTo(sink.Base() + offsets[i], 0);
        e.dataPosition = sink.Position();
        sink.Write(e.data.data(), uint32_t(e.data.size()));
        if (e.data.size() & 1)
            sink.Write("", 1);
    }
    return 0;
}

// Completes the published set, plans IFD0 in ascending tag order, writes it and goes straight on
// to the Exif IFD, which its last entry points to. A mode other than RGB or gray fails before the
// set or the strip fields change.
int GQXExifImageDocFile::WriteIFD0(GQXImage* thumbnailImage, uint32_t* nextField)
{
    uint16_t samples;
    switch (ColorMode()) {
    case ModeRGB:
        samples = 3;
        break;
    case ModeGray:
        samples = 1;
        break;
    default:
        return SetStatus(ImageErrorBadContent);
    }
    const bool tiff = context_ == kTiffContext;
    const uint32_t width = Width(), height = Height();
    if (tiff) {
        bytesPerRow_ = int32_t(samples * width);
        // Takes as many whole rows as fit the budget. An RGB image of 640 by 500 has 1920 bytes a
        // row, so 32 rows a strip and 16 strips, the last one shorter. A zero width skips the
        // division, and a row longer than the budget gives 0, raised to 1. The inner max keeps the
        // upper bound from falling below the lower, which std::clamp does not allow.
        rowsPerStrip_ = std::clamp<int32_t>(bytesPerRow_ ? kStripBudget / bytesPerRow_ : 1, 1,
                                            std::max<int32_t>(int32_t(height), 1));
        stripCount_ = int32_t((height + uint32_t(rowsPerStrip_) - 1) / uint32_t(rowsPerStrip_));
        bytesPerStrip_ = rowsPerStrip_ * bytesPerRow_;
    }

    GQXPropertySet* published = GetPropertySet();
    if (published) {
        // Defaults go into the published set itself, so PlanPublished finds them below and they
        // remain there after the write.
        auto addMissing = [&](PropertyId id, const std::string& text) {
            if (!published->Find(id))
                published->SetValue(id, PropertyAscii, uint32_t(text.size()), text.data());
        };
        addMissing(PropId::kImageDescription, tiff ? Blanks(32, true) : std::string(1, '\0'));
        addMissing(PropId::kMake, tiff ? Blanks(24, true) : std::string(1, '\0'));
        addMissing(PropId::kModel, tiff ? Blanks(12, true) : std::string(1, '\0'));
        if (tiff)
            addMissing(PropId::kSoftware, std::string("v85-72", 7));
        std::string now = CurrentDateTime();
        // Replaces a date already in the set; the 20 bytes are the 19 characters and the
        // terminator of c_str().
        published->SetValue(PropId::kDateTime, PropertyAscii, 20, now.c_str());
    }

    using E = ExifPlannedEntry;
    // Stands in for make, model and date when there is no published set, as nothing was added
    // above then. Description and software are left out in that case.
    const E emptyText = E::Text(0, PropertyAscii, std::string(1, '\0'));
    std::vector<E> entries;
    auto publishedOr = [&](PropertyId id, E fallback) {
        fallback.tag = PropId::TagOf(id);
        return PlanPublished(id, entries, &fallback);
    };
    if (tiff) {
        entries.push_back(E::Longs(0x0100, {width}));
        entries.push_back(E::Longs(0x0101, {height}));
        entries.push_back(E::Shorts(0x0102, std::vector<uint16_t>(samples, 8)));
        entries.push_back(E::Shorts(0x0103, {1}));
        entries.push_back(E::Shorts(0x0106, {uint16_t(samples == 3 ? 2 : 1)}));
    }
    if (int r = PlanPublished(PropId::kImageDescription, entries, nullptr))
        return r;
    if (int r = publishedOr(PropId::kMake, emptyText))
        return r;
    if (int r = publishedOr(PropId::kModel, emptyText))
        return r;
    size_t stripOffsets = 0;
    if (tiff) {
        // An index, because later push_back calls may move the entries. The zeros are placeholders
        // that WriteExifTiffHead patches.
        stripOffsets = entries.size();
        entries.push_back(E::Longs(0x0111, std::vector<uint32_t>(size_t(stripCount_), 0)));
        if (stripCount_ > 1)
            entries.back().minOffset = kStripOffsetsAtLeast;
    }
    // The pixels are written as they were read, so the orientation read
    // still tells a viewer how to turn them; whatever turns the pixels sets
    // it to 1.
    entries.push_back(E::Shorts(0x0112, {PublishedOrientation(published)}));
    if (tiff) {
        entries.push_back(E::Shorts(0x0115, {samples}));
        entries.push_back(E::Longs(0x0116, {uint32_t(rowsPerStrip_)}));
        std::vector<uint32_t> counts(static_cast<size_t>(stripCount_), static_cast<uint32_t>(bytesPerStrip_));
        // The last strip holds the rows left over: 500 rows in 16 strips of 32 leave 500 - 480 =
        // 20, or 38400 bytes at 1920 a row.
        counts.back() = (height - uint32_t(rowsPerStrip_) * uint32_t(stripCount_ - 1)) * uint32_t(bytesPerRow_);
        entries.push_back(E::Longs(0x0117, counts));
    }
    // x keeps 72 when no X resolution is published, and a missing Y follows x, so a lone X of
    // 299.6 gives 300/1 for both.
    uint32_t x = 72, y;
    WholeResolution(published, PropId::kXResolution, x);
    if (!WholeResolution(published, PropId::kYResolution, y))
        y = x;
    entries.push_back(E::Rational(0x011A, x, 1));
    entries.push_back(E::Rational(0x011B, y, 1));
    entries.push_back(E::Shorts(0x0128, {2}));
    if (int r = PlanPublished(PropId::kSoftware, entries, nullptr))
        return r;
    if (int r = publishedOr(PropId::kDateTime, emptyText))
        return r;
    if (tiff)
        entries.back().minOffset = kDateTimeAtLeast;
    if (!tiff)
        entries.push_back(E::Shorts(0x0213, {2}));
    E pointer = E::Longs(0x8769, {0});
    pointer.pointsPastValues = true;
    entries.push_back(pointer);

    if (int r = WritePlannedIfd(entries, nextField))
        return r;
    // WritePlannedIfd fills in dataPosition, so it can be read only now.
    if (tiff)
        stripOffsetsPosition_ = entries[stripOffsets].dataPosition;
    return WriteExifIFD(thumbnailImage);
}

// Plans and writes the Exif IFD, then the maker note and, in a segment, the interoperability IFD.
// The entries for those two are planned without a real value, remembered by index and passed on by
// entryPosition once the IFD is laid out. A maker mark of 3 hands the whole job to
// WriteAgfaExifIFD.
int GQXExifImageDocFile::WriteExifIFD(GQXImage* thumbnailImage)
{
    const GQXPropertySet* published = GetPropertySet();
    const GQXProperty* mark = published ? published->Find(PropId::kMakerMark) : nullptr;
    uint16_t markValue = 0;
    if (mark && mark->GetShort(markValue) == 0 && markValue == 3)
        return WriteAgfaExifIFD(thumbnailImage);

    const bool tiff = context_ == kTiffContext;
    using E = ExifPlannedEntry;
    std::vector<E> entries;
    auto publishedOr = [&](PropertyId id, E fallback) {
        fallback.tag = PropId::TagOf(id);
        return PlanPublished(id, entries, &fallback);
    };
    // A date of the published set in its 20 bytes, or the camera's "no date".
    auto date = [&](PropertyId id) {
        std::string text = "0000:00:00 00:00:00";
        const GQXProperty* p = published ? published->Find(id) : nullptr;
        const uint8_t* bytes = nullptr;
        if (p && p->GetType() == PropertyAscii && p->GetBuffer(bytes) == 0)
            text.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes),
                                                                       std::min<uint32_t>(p->GetByteSize(), 19)));
        // The text was cut at its first NUL or at 19 characters, so a terminator still fits:
        // "2001:05" becomes 7 characters and 13 NULs.
        text.resize(20, '\0');
        return E::Text(PropId::TagOf(id), PropertyAscii, text);
    };

    // Exposure time, F-number and flash when the picture has them; a block
    // without them keeps its layout.
    if (int r = PlanPublished(PropId::kExposureTime, entries, nullptr))
        return r;
    if (int r = PlanPublished(PropId::kFNumber, entries, nullptr))
        return r;
    if (int r = PlanPublished(PropId::kExposureProgram, entries, nullptr))
        return r;
    if (int r = publishedOr(PropId::kIsoSpeedRatings, E::Shorts(0, {100})))
        return r;
    if (int r = publishedOr(PropId::kExifVersion, E::Text(0, PropertyUndefined, "0210")))
        return r;
    entries.push_back(date(PropId::kDateTimeOriginal));
    entries.push_back(date(PropId::kDateTimeDigitized));
    if (!tiff) {
        entries.push_back(E::Text(0x9101, PropertyUndefined, std::string("\1\2\3\0", 4)));
        entries.push_back(E::Rational(0x9102, 1, 1));
    }
    if (int r = publishedOr(PropId::kExposureBiasValue, E::Rational(0, 0, 10, PropertySRational)))
        return r;
    if (int r = publishedOr(PropId::kMaxApertureValue, E::Rational(0, 1, 1)))
        return r;
    if (int r = publishedOr(PropId::kMeteringMode, E::Shorts(0, {1})))
        return r;
    if (int r = publishedOr(PropId::kLightSource, E::Shorts(0, {0})))
        return r;
    if (int r = PlanPublished(PropId::kFlash, entries, nullptr))
        return r;
    if (int r = publishedOr(PropId::kFocalLength, E::Rational(0, 28, 10)))
        return r;
    size_t makerNote = entries.size();
    entries.push_back(E::Bytes(0x927C, PropertyUndefined, 0, {}));

    // The comment block: no character code, then the published text in 117 bytes.
    GQXPropertySet* writable = GetPropertySet();
    // A missing comment enters the published set as 117 blanks, which also gives the stored
    // location below a property to be recorded on.
    if (writable && !writable->Find(PropId::kUserComment)) {
        std::string blanks(kCommentTextBytes, ' ');
        writable->SetValue(PropId::kUserComment, PropertyUndefined, kCommentTextBytes, blanks.data());
    }
    std::string comment(8, '\0');
    if (GQXProperty* p = writable ? writable->Find(PropId::kUserComment) : nullptr) {
        const uint8_t* bytes = nullptr;
        if (p->GetBuffer(bytes) == 0)
            comment.append(reinterpret_cast<const char*>(bytes), std::min(p->GetByteSize(), kCommentTextBytes));
        else if (uint32_t v = 0; p->GetUnsigned(v) == 0)
            comment.append(reinterpret_cast<const char*>(&v), std::min(p->GetByteSize(), kCommentTextBytes));
    }
    // The block is 125 bytes whatever the text: 40 bytes of it give 8 + 40 and 77 blanks.
    comment.resize(kCommentBlockBytes, ' ');
    size_t userComment = entries.size();
    entries.push_back(E::Text(0x9286, PropertyUndefined, comment));
    if (tiff)
        entries.back().minOffset = kUserCommentAtLeast;

    entries.push_back(E::Text(0xA000, PropertyUndefined, "0100"));
    entries.push_back(E::Shorts(0xA001, {1}));
    size_t interop = 0;
    if (!tiff) {
        entries.push_back(E::Shorts(0xA002, {Width()}));
        entries.push_back(E::Shorts(0xA003, {Height()}));
        interop = entries.size();
        entries.push_back(E::Longs(0xA005, {0}));
    }
    entries.push_back(E::Text(0xA300, PropertyUndefined, std::string("\3", 1)));
    if (int r = PlanPublished(PropId::kSceneType, entries, nullptr))
        return r;

    if (int r = WritePlannedIfd(entries, nullptr))
        return r;
    // Records where the block landed in the file, character code included; the position is known
    // only after WritePlannedIfd.
    if (GQXProperty* p = writable ? writable->Find(PropId::kUserComment) : nullptr)
        p->SetStoredLocation(entries[userComment].dataPosition, kCommentBlockBytes);
    int result = WriteKestrinMakerNote(entries[makerNote].entryPosition, thumbnailImage);
    if (result == 0 && !tiff)
        result = WriteInteropIFD(entries[interop].entryPosition);
    return result;
}

// Writes the IFD at the sink's current offset, then points the waiting entry at it. The value
// field begins 8 bytes into an entry, past tag, type and count.
int GQXExifImageDocFile::WriteInteropIFD(uint32_t pointerEntryPosition)
{
    using E = ExifPlannedEntry;
    std::vector<E> entries;
    E index = E::Text(0x0001, PropertyAscii, std::string("R98\0", 4));
    E version = E::Text(0x0002, PropertyUndefined, "0100");
    if (int r = PlanPublished(PropId::kInteropIndex, entries, &index))
        return r;
    if (int r = PlanPublished(PropId::kInteropVersion, entries, &version))
        return r;
    uint32_t offset = sink_->Offset();
    if (int r = WritePlannedIfd(entries, nullptr))
        return r;
    sink_->PatchU32(pointerEntryPosition + 8, offset);
    return 0;
}

// TIFF tags go only into the main IFD, and Exif tags only into the other kinds except
// interoperability. Other groups are refused.
bool GQXExifImageDocFile::IsWritableTag(PropertyId id, int kind)
{
    uint16_t tag = PropId::TagOf(id);
    switch (PropId::GroupOf(id)) {
    case PropId::kGroupTiff:
        return kind == kIfdMain && IsTiffTag(tag);
    case PropId::kGroupExif:
        return kind != kIfdMain && kind != kIfdInterop && Accepts(kind, tag);
    default:
        return false;
    }
}

// Writes a property set as one IFD, in the set's own order. Properties that IsWritableTag refuses
// are skipped without an error, and a null or empty set still writes a zero count and a link.
// endOfEntries receives the link's position, directly behind the last entry.
int GQXExifImageDocFile::WriteIFD(int kind, GQXPropertySet* set, uint32_t* endOfEntries)
{
    std::vector<ExifPlannedEntry> entries;
    for (GQXProperty* p = set ? set->GetFirst() : nullptr; p; p = set->GetNext(p)) {
        if (!IsWritableTag(p->GetId(), kind))
            continue;
        ExifPlannedEntry entry;
        if (!PlanProperty(*p, entry))
            return SetStatus(ImageErrorBadContent);
        entries.push_back(std::move(entry));
    }
    uint32_t nextField = 0;
    if (int r = WritePlannedIfd(entries, &nextField))
        return r;
    if (endOfEntries)
        *endOfEntries = nextField;
    return 0;
}

// Encodes with each quality in turn until a result is smaller than shortEnough; if none is, the
// last one stands. With qualities 80, 60 and 40 and a limit of 8000, sizes of 9500 and 7800 end
// the search at 60.
int GQXExifImageDocFile::EncodeThumbnail(GQXImage* image, const std::vector<int16_t>& qualities, bool anyLevel,
                                         std::vector<uint8_t>& out, uint32_t shortEnough)
{
    std::unique_ptr<GQXDocumentFile> made(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    auto* jpeg = static_cast<GQXJPEGImageDocFile*>(made.get());
    if (!jpeg)
        return SetStatus(ImageErrorNoMemory);
    GQXMemoryFile memory;
    jpeg->AttachFile(&memory);
    jpeg->SetWriteJFIFHeader(false);
    jpeg->SetWriteTablesEarly(true);
    int result = 0;
    for (int16_t quality : qualities) {
        if (!memory.Open(GQXFile::kCreate | GQXFile::kReadWrite)) {
            result = SetStatus(ImageErrorNoMemory);
            break;
        }
        if (anyLevel)
            jpeg->SetQualityAnyLevel(quality);
        else
            jpeg->SetQuality(quality);
        result = jpeg->EncodeImage(image, nullptr);
        if (result != 0 || memory.GetSize() < shortEnough)
            break;
    }
    // memory is declared after the encoder and so destroyed before it; detaching keeps the encoder
    // from holding a dead file.
    jpeg->DetachFile();
    if (result != 0)
        return SetStatus(jpeg->GetStatus());
    out.resize(memory.GetSize());
    memory.Rewind();
    if (!out.empty() && memory.Read(out.data(), uint32_t(out.size())) != int32_t(out.size()))
        return SetStatus(ImageErrorNoMemory);
    return 0;
}
