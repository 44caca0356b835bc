#pragma once
// One IFD entry the Exif writer is about to write, with its value bytes.
// The writer lays a list of them out as an IFD followed by its out-of-line
// values, in entry order, each value at the offset its entry names.
#include <cstdint>
#include <string>
#include <vector>

// Fixed places of the blocks we write. "At least" positions keep the layout
// constant while the metadata is short: a value lands there unless what came
// before already passed it. In a TIFF file offsets and positions coincide.
namespace ExifLayout {
// TIFF context: values of IFD0 and the Exif IFD.
inline constexpr uint32_t kStripOffsetsAtLeast = 318;
inline constexpr uint32_t kDateTimeAtLeast = 846;
inline constexpr uint32_t kUserCommentAtLeast = 1156;
// TIFF context: the Kestrin note and its values.
inline constexpr uint32_t kNoteAtLeast = 1282;
inline constexpr uint32_t kCameraTypeAtLeast = 1480;
inline constexpr uint32_t kPictureInfoAtLeast = 1488;
inline constexpr uint32_t kCameraIdAtLeast = 1548;
// Both contexts: the thumbnail's file position at the earliest.
inline constexpr uint32_t kThumbnailAtLeast = 2024;
// TIFF context: the strips, at a multiple of 8.
inline constexpr uint32_t kStripDataAtLeast = 6072;

inline uint32_t StripDataStart(uint32_t end)
{
    return (end < kStripDataAtLeast ? kStripDataAtLeast : end + 7) & ~7u;
}

// n blanks, the last one a zero byte when withZero.
inline std::string Blanks(size_t n, bool withZero)
{
    std::string s(n, ' ');
    if (withZero && n)
        s.back() = '\0';
    return s;
}
} // namespace ExifLayout

struct ExifPlannedEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    // The value in Intel order: inline when at most 4 bytes, else out of line.
    std::vector<uint8_t> data;
    // An out-of-line value lands at this offset from the base or later.
    uint32_t minOffset = 0;
    // The value field is the offset just after this IFD's values, where the next IFD goes.
    bool pointsPastValues = false;
    // Once written: the absolute positions of the entry and of its value
    // (the value field itself when inline).
    uint32_t entryPosition = 0;
    uint32_t dataPosition = 0;

    static ExifPlannedEntry Bytes(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> data)
    {
        ExifPlannedEntry e;
        e.tag = tag;
        e.type = type;
        e.count = count;
        e.data = std::move(data);
        return e;
    }
    static ExifPlannedEntry Shorts(uint16_t tag, const std::vector<uint16_t>& values, uint16_t type = 3)
    {
        std::vector<uint8_t> data;
        for (uint16_t v : values)
            data.insert(data.end(), {uint8_t(v), uint8_t(v >> 8)});
        return Bytes(tag, type, uint32_t(values.size()), std::move(data));
    }
    static ExifPlannedEntry Longs(uint16_t tag, const std::vector<uint32_t>& values)
    {
        std::vector<uint8_t> data;
        for (uint32_t v : values)
            data.insert(data.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        return Bytes(tag, 4, uint32_t(values.size()), std::move(data));
    }
    // RATIONAL (5) or SRATIONAL (10) of one value.
    static ExifPlannedEntry Rational(uint16_t tag, uint32_t numerator, uint32_t denominator, uint16_t type = 5)
    {
        ExifPlannedEntry e = Longs(tag, {numerator, denominator});
        e.type = type;
        e.count = 1;
        return e;
    }
    // Bytes of a text or an UNDEFINED value (type 2 or 7), counted as given.
    static ExifPlannedEntry Text(uint16_t tag, uint16_t type, const std::string& bytes)
    {
        return Bytes(tag, type, uint32_t(bytes.size()), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
};
