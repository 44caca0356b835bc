#pragma once
// One IFD entry the Exif writer is about to write, with its value bytes.
// The writer lays a list of them out as an IFD followed by its out-of-line
// values, in entry order, each value at the offset its entry names.
#include <cstdint>
#include <string>
#include <vector>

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
