// The camera's APP12 text segment: a make field, key=value lines in
// sections, and a byte-coded user area holding the comment and the
// panorama bytes. Read into the camera text set and the document's property
// set; written back for camera text files and camera templates.
#include "filetypecodes.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegsegments.h"
#include "jpegstreams.h"
#include "propertyadders.h"
#include "propertyids.h"
#include "propertytext.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The camera text values (group 0x0C) as the camera text set holds them.
constexpr PropertyId kCameraData = 0xC0001, kTimeDate = 0xC0010, kShutter = 0xC0011, kFlashValue = 0xC0012,
                     kResolutionValue = 0xC0013, kProtect = 0xC0014, kContTake = 0xC0015, kImageSize = 0xC0016,
                     kColorModeValue = 0xC0017, kFNumberValue = 0xC0018, kZoomValue = 0xC0019, kMacroValue = 0xC001A,
                     kPanoramaFlag = 0xC001B, kPanoramaDirection = 0xC001C, kPanoramaSequence = 0xC001D,
                     kCommentArea = 0xC001E, kType = 0xC0020, kSerial = 0xC0021, kVersion = 0xC0022,
                     kCameraId = 0xC0023;
constexpr uint32_t kMinSegmentLength = 10;
constexpr std::size_t kMakeKept = 32;
constexpr std::size_t kLineValueCapacity = 32;
constexpr uint32_t kCommentBytes = 118;
constexpr uint32_t kUserSkipBytes = 16, kUserLinesBytes = 90, kPanoramaBytes = 2;
// 27 make bytes, a zero byte and the six bytes of the distance field come before the text: 27 + 1
// + 6 = 34.
constexpr uint32_t kTextOffset = 34;
constexpr std::size_t kMinDataBytes = 1008;
constexpr std::size_t kMakeField = 27;
// A written value is cut here: the camera keeps 31 characters, and the
// whole segment must fit its 16-bit length with the text size in four digits.
constexpr std::size_t kMaxWrittenValue = 255;

// The text after key, or null; found from start onward.
const char* ValueOf(const char* start, const char* key)
{
    // A section that was not found comes in as null, and then its keys count as absent.
    if (!start)
        return nullptr;
    const char* found = std::strstr(start, key);
    return found ? found + std::strlen(key) : nullptr;
}

// A number in the range of a 32-bit time or LONG, saturated as the
// camera's own conversion does.
long ToLong32(const char* text)
{
    // Where long has 64 bits, 99999999999 would lose its high bits in the later cast to uint32_t;
    // clamped, it gives 2147483647.
    long value = std::strtol(text, nullptr, 10);
    return std::clamp<long>(value, INT32_MIN, INT32_MAX);
}

// Keeps the low 16 bits: 40000 becomes -25536, and the cast back to uint16_t gives 40000 again.
int16_t ToShort(const char* text) { return int16_t(std::atoi(text)); }

// The two sets are filled side by side: cameraText under the group 0x0C ids, properties mostly
// under the PropId ones. Neither is owned here.
struct Reading {
    GQXPropertySet* cameraText;
    GQXPropertySet* properties;
    bool isTemplate = false;
};

void ReadPictureInfo(Reading& r, const char* section)
{
    if (const char* v = ValueOf(section, "TimeDate=")) {
        long t = ToLong32(v);
        AddLongProperty(r.cameraText, kTimeDate, uint32_t(t));
        AddDateTimeProperty(r.properties, PropId::kDateTime, t);
    }
    if (const char* v = ValueOf(section, "Shutter=")) {
        long us = ToLong32(v);
        AddLongProperty(r.cameraText, kShutter, uint32_t(us));
        // Microseconds: stored as seconds so the exposure text reads as the camera meant.
        AddRationalProperty(r.properties, PropId::kExposureTime, uint32_t(us), 1000000);
    }
    if (const char* v = ValueOf(section, "Flash=")) {
        AddSShortProperty(r.cameraText, kFlashValue, ToShort(v));
        AddShortProperty(r.properties, PropId::kFlash, uint16_t(ToShort(v)));
    }
    if (const char* v = ValueOf(section, "Resolution=")) {
        AddSShortProperty(r.cameraText, kResolutionValue, ToShort(v));
        AddShortProperty(r.properties, PropId::kMakerQuality, uint16_t(ToShort(v)));
    }
    if (const char* v = ValueOf(section, "Protect="))
        AddSShortProperty(r.cameraText, kProtect, ToShort(v));
    if (const char* v = ValueOf(section, "ContTake="))
        AddSShortProperty(r.cameraText, kContTake, ToShort(v));
    if (const char* v = ValueOf(section, "ImageSize=")) {
        const char* hyphen = std::strchr(v, '-');
        // strchr runs on past the end of the line, so the hyphen must lie within five characters
        // of the value's start: 1280-960 has it at 4.
        if (hyphen && hyphen - v >= 1 && hyphen - v <= 5) {
            const uint16_t size[2] = {uint16_t(std::atoi(std::string(v, hyphen).c_str())),
                                      uint16_t(std::atoi(hyphen + 1))};
            AddTypedProperty(r.cameraText, kImageSize, PropertyShort, 2, size);
        }
    }
    if (const char* v = ValueOf(section, "ColorMode=")) {
        AddSShortProperty(r.cameraText, kColorModeValue, ToShort(v));
        AddShortProperty(r.properties, PropId::kMakerColourMode, uint16_t(ToShort(v)));
    }
    if (const char* v = ValueOf(section, "FNumber=F")) {
        double f = std::atof(v);
        AddTypedProperty(r.cameraText, kFNumberValue, PropertyDouble, 1, &f);
        AddRationalFromDouble(r.properties, PropId::kFNumber, f);
    }
    if (const char* v = ValueOf(section, "Zoom=x")) {
        double zoom = std::atoi(v);
        AddTypedProperty(r.cameraText, kZoomValue, PropertyDouble, 1, &zoom);
        AddRationalFromDouble(r.properties, PropId::kMakerValue204, zoom);
    }
    if (const char* v = ValueOf(section, "Macro=")) {
        AddSShortProperty(r.cameraText, kMacroValue, ToShort(v));
        AddShortProperty(r.properties, PropId::kMakerMacro, uint16_t(ToShort(v)));
    }
}

void ReadCameraInfo(Reading& r, const char* section)
{
    struct Line {
        const char* key;
        PropertyId cameraId, documentId;
    };
    // The serial number has the same id in both sets, and WriteCameraTextSegment looks it up in
    // the property set by that id.
    static constexpr Line kLines[] = {{"Type=", kType, PropId::kMakerCameraType},
                                      {"Serial#=", kSerial, kSerial},
                                      {"Version=", kVersion, PropId::kSoftware},
                                      {"ID=", kCameraId, PropId::kMakerCameraId}};
    for (const Line& line : kLines) {
        const char* v = ValueOf(section, line.key);
        if (!v)
            continue;
        char text[kLineValueCapacity];
        uint32_t count = uint32_t(CopyLineValue(text, v, sizeof text)) + 1;
        AddAsciiProperty(r.cameraText, line.cameraId, count, text);
        AddAsciiProperty(r.properties, line.documentId, count, text);
        if (line.cameraId == kType && std::strcmp(text, "TMPL") == 0)
            r.isTemplate = true;
    }
}

// The user area after "[user]": a size byte, then (as far as both the size
// and the segment reach) 16 bytes, the 118-byte comment, five 18-byte lines
// and the two panorama bytes.
void ReadUserArea(Reading& r, const uint8_t* area, const uint8_t* data, const uint8_t* end, uint32_t dataOffset)
{
    auto left = [&] { return uint32_t(end - area); };
    if (left() < 1)
        return;
    // The size counts the byte after it, which is skipped: 255 leaves 254 in c. A size of 0 leaves
    // c at 0, and the next test ends the reading.
    uint32_t size = *area++;
    uint32_t c = 0;
    if (size > 0) {
        c = size - 1;
        if (left() < 1)
            return;
        ++area;
    }
    if (c < kUserSkipBytes || left() < kUserSkipBytes)
        return;
    area += kUserSkipBytes;
    c -= kUserSkipBytes;
    if (c < kCommentBytes || left() < kCommentBytes)
        return;
    AddAsciiProperty(r.cameraText, kCommentArea, kCommentBytes, reinterpret_cast<const char*>(area));
    // The camera text set got the padded field of 118 bytes; the document's copy loses the
    // trailing spaces.
    uint32_t count = kCommentBytes;
    while (count > 0 && area[count - 1] == ' ')
        --count;
    AddAsciiProperty(r.properties, PropId::kUserComment, count, reinterpret_cast<const char*>(area));
    // The location covers the whole field and not the trimmed count, so it tells how much room a
    // new comment has. dataOffset turns the position in data into one in the file.
    if (GQXProperty* comment = r.properties->Find(PropId::kUserComment))
        comment->SetStoredLocation(dataOffset + uint32_t(area - data), kCommentBytes);
    area += kCommentBytes;
    if (c < kUserLinesBytes || left() < kUserLinesBytes)
        return;
    area += kUserLinesBytes;
    c -= kUserLinesBytes;
    if (c < kPanoramaBytes || left() < kPanoramaBytes)
        return;
    uint8_t a = area[0], b = area[1];
    // The first byte is the direction, 1 to 4, the second the place in the sequence. Another
    // direction, such as the zero that the writer leaves, means no panorama, and then just the
    // flag is stored.
    bool panorama = a >= 1 && a <= 4;
    AddSShortProperty(r.cameraText, kPanoramaFlag, panorama ? 1 : 0);
    if (panorama) {
        AddSShortProperty(r.cameraText, kPanoramaDirection, a);
        AddSShortProperty(r.cameraText, kPanoramaSequence, b);
        const uint32_t mode[3] = {3, b, a};
        AddTypedProperty(r.properties, PropId::kShootingRecord, PropertyLong, 3, mode);
    }
}

} // namespace

// Copies up to a line end, a zero or capacity - 1 characters, whichever comes first, and answers
// the length without the closing zero. A capacity of 0 writes nothing.
std::size_t CopyLineValue(char* destination, const char* source, std::size_t capacity)
{
    std::size_t n = 0;
    while (n + 1 < capacity && source[n] && source[n] != '\r' && source[n] != '\n') {
        destination[n] = source[n];
        ++n;
    }
    if (capacity > 0)
        destination[n] = 0;
    return n;
}

// A libjpeg marker reader. It returns TRUE in all cases, since FALSE would tell the decoder that
// its input is suspended; unusable text must not stop the picture. The segment is read whole, then
// parsed into two new sets that reach the document only when the camera text set got a value.
boolean ReadCameraTextSegment(j_decompress_ptr cinfo)
{
    JpegDecompressRecord& record = RecordOf(cinfo);
    GQXJPEGImageDocFile* document = record.document;
    uint32_t length = 0;
    if (!ReadSegmentLength(record, kMinSegmentLength, length))
        return TRUE;
    // Taken before the bytes are read, while it is still the file position of data[0]; the
    // comment's stored location is worked out from it.
    const uint32_t dataOffset = GetStreamPosition(record);
    const uint32_t dataBytes = length - 2;
    // One byte more for a closing zero, so that strlen and strstr stop inside the block.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[dataBytes + 1]);
    if (!data) {
        // The bytes must be passed over even without memory, or the decoder would look for its
        // next marker inside the text.
        SkipSegmentBytes(record, long(dataBytes));
        return TRUE;
    }
    ReadSegmentBytes(record, dataBytes, data.get());
    data[dataBytes] = 0;
    // Tested after the read, because the bytes have to be consumed in either case.
    if (!document || document->GetKind() == JPEGKindExif)
        return TRUE; // an Exif file's camera text is ignored

    const char* bytes = reinterpret_cast<const char*>(data.get());
    const uint8_t* end = data.get() + dataBytes;
    // Text that begins with [ has no make before it; otherwise the make ends at the first zero. A
    // segment from WriteCameraTextSegment has 27 make bytes, so its text starts at 28 with the
    // distance field, which the search below passes over.
    std::size_t makeLength = bytes[0] == '[' ? 0 : std::strlen(bytes);
    std::size_t textStart = bytes[0] == '[' ? 0 : makeLength + 1;
    // With no zero in the data, makeLength equals dataBytes and textStart lies past the closing
    // zero; this test returns before a pointer is formed from it.
    if (textStart + 9 > dataBytes)
        return TRUE;
    const char* text = bytes + textStart;
    const char* pictureInfo = std::strstr(text, "[picture info]");
    if (!pictureInfo)
        return TRUE;

    std::unique_ptr<GQXPropertySet> cameraText(new (std::nothrow) GQXPropertySet);
    std::unique_ptr<GQXPropertySet> properties(new (std::nothrow) GQXPropertySet);
    if (!cameraText || !properties)
        return TRUE;
    if (makeLength > 0) {
        std::string make(bytes, std::min(makeLength, kMakeKept));
        AddAsciiProperty(properties.get(), PropId::kMake, uint32_t(make.size() + 1), make.c_str());
    }
    Reading r{cameraText.get(), properties.get()};
    ReadPictureInfo(r, pictureInfo);
    ReadCameraInfo(r, std::strstr(text, "[camera info]"));
    if (const char* user = std::strstr(text, "[user]")) {
        // Six is the length of [user]. What follows is binary and may hold zeros, so it is bounded
        // by end and not by string functions.
        const uint8_t* area = reinterpret_cast<const uint8_t*>(user) + 6;
        ReadUserArea(r, area, data.get(), end, dataOffset);
    }
    // No key was recognised: both sets are freed, and the document's kind, file type and
    // properties stay as they were.
    if (!cameraText->GetFirst())
        return TRUE;

    cameraText->SetGroup(1);
    AddAsciiProperty(cameraText.get(), kCameraData, uint32_t(std::strlen(bytes) + 1), bytes);
    document->SetMetadataPropertySet(cameraText.release());
    document->SetKind(r.isTemplate ? JPEGKindCameraTemplate : JPEGKindCameraText);
    document->SetFileType(r.isTemplate ? FileTypeCameraTemplate : FileTypeJPEG);
    properties->SetGroup(1);
    document->SetPropertySet(properties.release());
    return TRUE;
}

namespace {

// A value as one line of the segment: a CR or LF in it (Exif text may hold
// them) would start lines of its own that a reader takes for keys.
std::string Clipped(std::string text)
{
    // "ABC\r\nType=TMPL" becomes "ABC"; text without a line end is kept whole up to the limit.
    text = text.substr(0, text.find_first_of("\r\n"));
    return text.size() > kMaxWrittenValue ? text.substr(0, kMaxWrittenValue) : text;
}

// A value's text by its field type, or fallback when the set lacks it.
std::string TextOf(const GQXPropertySet* set, PropertyId id, const char* fallback)
{
    const GQXProperty* property = set ? set->Find(id) : nullptr;
    if (!property)
        return fallback;
    GQString text;
    FormatPropertyValue(*property, text);
    return Clipped(text.CStr());
}

// The camera's time is a signed count of seconds, -1 meaning none.
std::string TimeDateText(const GQXPropertySet* set)
{
    const GQXProperty* property = set ? set->Find(kTimeDate) : nullptr;
    uint32_t value;
    // Converted through int32_t, so a stored 0xFFFFFFFF is written as -1 and not as 4294967295.
    if (property && property->GetType() == PropertyLong && property->GetLong(value) == 0)
        return std::to_string(int32_t(value));
    return TextOf(set, kTimeDate, "-1");
}

// The buffer's bytes up to the first zero, or nothing when it has no buffer.
bool BufferText(const GQXPropertySet* set, PropertyId id, std::string& out)
{
    const GQXProperty* property = set ? set->Find(id) : nullptr;
    const uint8_t* buffer = nullptr;
    if (!property || property->GetBuffer(buffer) != 0)
        return false;
    const char* text = reinterpret_cast<const char*>(buffer);
    out = Clipped(std::string(text, strnlen(text, property->GetByteSize())));
    return true;
}

} // namespace

// The text is built first, because its length t places everything after it. The binary block is
// then laid out in memory and written straight to the file behind an empty marker, whose length
// word is set last. Without properties or a file nothing is written.
void GQXJPEGImageDocFile::WriteCameraTextSegment(JpegCompressRecord& record)
{
    const GQXPropertySet* properties = GetPropertySet();
    GQXFile* file = GetFile();
    if (!properties || !file)
        return;
    const bool isTemplate = GetFormatId() == FileTypeCameraTemplate;

    std::string text = "[picture info]\r\n";
    text += "TimeDate=" + (isTemplate ? std::string("-1") : TimeDateText(cameraTextSet_.get())) + "\r\n";
    text += "Shutter=" + TextOf(cameraTextSet_.get(), kShutter, "30000") + "\r\n";
    text += "Flash=" + TextOf(properties, PropId::kFlash, "0") + "\r\n";
    if (properties->Find(PropId::kMakerQuality))
        text += "Resolution=" + TextOf(properties, PropId::kMakerQuality, "") + "\r\n";
    text += isTemplate ? "Protect=1\r\n" : "Protect=0\r\n";
    text += "ContTake=0\r\n";
    text += "ImageSize=" + std::to_string(Width()) + "-" + std::to_string(Height()) + "\r\n";
    text += ColorMode() == ModeRGB ? "ColorMode=1\r\n" : "ColorMode=2\r\n";
    text += "FNumber=F11\r\nZoom=x1.0\r\nMacro=0\r\n";
    struct Line {
        const char* key;
        PropertyId id;
    };
    static constexpr Line kCameraLines[] = {{"Type=", PropId::kMakerCameraType},
                                            {"Serial#=", kSerial},
                                            {"Version=", PropId::kSoftware},
                                            {"ID=", PropId::kMakerCameraId}};
    // The heading needs at least one of the four ids; a value that has no buffer still leaves its
    // own line out.
    if (std::any_of(std::begin(kCameraLines), std::end(kCameraLines),
                    [&](const Line& line) { return properties->Find(line.id) != nullptr; })) {
        text += "[camera info]\r\n";
        for (const Line& line : kCameraLines) {
            std::string value;
            if (BufferText(properties, line.id, value))
                text += line.key + value + "\r\n";
        }
    }
    // Six zeros hold the place of the picture length, and the position of the first is recorded
    // below. Nothing may be added after [user], as the binary area starts right behind it.
    text += "[diag info]\r\nPicLen=000000\r\nThmLen=4016\r\n[user]";

    const std::size_t t = text.size();
    // The last byte set below is user[277], at index 311 + t, which 481 + t covers. The block has
    // 1008 bytes as long as t is at most 527.
    std::vector<uint8_t> data(std::max(481 + t, kMinDataBytes), 0);
    std::string make;
    BufferText(properties, PropId::kMake, make);
    // Pads a short make with spaces and cuts a long one. Byte 27 of the block stays zero and ends
    // the make for the reader.
    make.resize(kMakeField, ' ');
    std::memcpy(data.data(), make.data(), kMakeField);
    char distance[8];
    // The distance from the start of the text to the [end] part: t = 300 gives 556, written as a
    // space, the three digits, CR and LF. The closing zero of snprintf is not copied.
    std::snprintf(distance, sizeof distance, "%4d\r\n", int(t + 256));
    std::memcpy(data.data() + 28, distance, 6);
    std::memcpy(data.data() + kTextOffset, text.data(), t);
    uint8_t* user = data.data() + kTextOffset + t;
    // The size byte. A zero byte and 16 more follow it, which puts the comment at 1 + 1 + 16 = 18,
    // where ReadUserArea looks for it.
    user[0] = 0xFF;
    if (const GQXProperty* comment = properties->Find(PropId::kUserComment)) {
        const uint8_t* buffer = nullptr;
        // At most 117 bytes are copied, so the last of the 118 stays zero.
        if (comment->GetBuffer(buffer) == 0)
            std::memcpy(user + 18, buffer, std::min<uint32_t>(comment->GetByteSize(), kCommentBytes - 1));
    }
    for (int line = 0; line < 5; ++line) {
        // The comment field ends at 18 + 118 = 136. Five lines of 18 bytes reach 226, where the
        // two panorama bytes stay zero.
        uint8_t* at = user + 136 + 18 * line;
        std::memset(at, ' ', 16);
        std::memcpy(at + 16, "\r\n", 2);
    }
    std::memset(user + 228, ' ', 6); // after the two panorama bytes
    // The tenth byte is the closing zero of the literal, at 265, just before [file info].
    std::memcpy(user + 256, "\r\n[end]\r\n", 10);
    std::memcpy(user + 266, "[file info]", 11);
    user[277] = 168;

    // libjpeg writes the marker with a length of 2, for no data. The flush must put these bytes in
    // the file before its position is taken and the block is written past libjpeg's buffer.
    jpeg_write_marker(&record.cinfo, JPEG_APP0 + 12, nullptr, 0);
    FlushDestination(record);
    const uint32_t start = file->Seek(1, 0);
    j_common_ptr cinfo = reinterpret_cast<j_common_ptr>(&record.cinfo);
    if (file->Write(data.data(), uint32_t(data.size())) != int32_t(data.size()))
        RaiseImageError(cinfo, ImageErrorWrite);
    const uint32_t pictureStart = start + uint32_t(data.size());
    // Seven is the length of "PicLen=", so this is the file position of its first digit.
    SetPictureLengthPosition(start + kTextOffset + uint32_t(text.find("PicLen=") + 7), pictureStart);
    SetCommentLocation(start + uint32_t(user + 18 - data.data()), kCommentBytes);
    // The length word lies in the two bytes before start. It counts itself, so 1008 data bytes
    // give 1010.
    if (file->SeekTo(int32_t(start - 2)) != start - 2)
        RaiseImageError(cinfo, ImageErrorWrite);
    WriteBigEndianWord(uint16_t(data.size() + 2));
    // Back to the end of the segment, or the output that follows would overwrite it.
    if (file->SeekTo(int32_t(pictureStart)) != pictureStart)
        RaiseImageError(cinfo, ImageErrorWrite);
}
