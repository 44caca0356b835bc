/*
 * Runs a table of property values through FormatPropertyText and compares each text with the
 * expected one. A row gives the id, type, count and raw bytes of one property; the loop stores
 * them in a new GQXPropertySet, looks the property up by its id and formats what it finds. The
 * names expected in the table come from the current string table, which is a setting shared by the
 * whole program, so it is installed before the first row and removed after the last.
 */
#include "gqxpropertyset.h"
#include "propertytext.h"

#include "platform/resourcetables/resourcestrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

const platform::StringTable& quelvar_strings();

namespace {

// The size of bytes is not passed on to SetValue, so bytes must hold at least count values of
// type: three longs need 12 bytes. The text in what only labels a failure.
struct TextCase {
    const char* what;
    PropertyId id;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes;
    const char* text;
};

std::vector<uint8_t> Words32(std::initializer_list<uint32_t> words)
{
    // The words are copied in the byte order of the machine: {72, 1} becomes 48 00 00 00 01 00 00
    // 00 on a little-endian one, which is also the order that Short writes.
    std::vector<uint8_t> v(words.size() * 4);
    std::size_t i = 0;
    for (uint32_t w : words)
        std::memcpy(v.data() + 4 * i++, &w, 4);
    return v;
}

std::vector<uint8_t> Short(uint16_t v) { return {uint8_t(v & 255), uint8_t(v >> 8)}; }

// The length is passed because the literals hold NULs. Built from the pointer alone,
// "ASCII\0\0\0Hi!!" would end after five characters.
std::string Bytes(const char* s, std::size_t n) { return std::string(s, n); }

std::vector<uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

TEST(PropertyText, ValuesAndNames)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    double half = 0.5;
    std::vector<uint8_t> halfBytes(8);
    std::memcpy(halfBytes.data(), &half, 8);
    // Exposure rows: 16667/1000000 s is 0.016667 s, whose inverse 59.999 is expected as 1/60,
    // while 25/10 comes out as a decimal. A zero on either side keeps the stored pair, so no
    // division by it takes place.
    const TextCase cases[] = {
        // Values by type.
        {"bytes", 0x99, PropertyByte, 3, {1, 2, 255}, " 1,  2, ff"},
        {"rational", 0x99, PropertyRational, 1, Words32({72, 1}), "72/1"},
        {"srational", 0x99, PropertySRational, 1, Words32({uint32_t(-1), 3}), "-1/3"},
        {"double", 0x99, PropertyDouble, 1, halfBytes, "0.5"},
        {"shorts", 0x99, PropertyShort, 2, {1, 0, 2, 1}, "1, 258"},
        {"slong", 0x99, PropertySLong, 1, Words32({uint32_t(-7)}), "-7"},
        {"undefined stops at NUL", 0x99, PropertyUndefined, 4, {'a', 'b', 0, 'c'}, "ab"},
        // Names.
        {"compression", 0x10103, PropertyShort, 1, Short(5), "LZW"},
        {"orientation 1", 0x10112, PropertyShort, 1, Short(1), "Top left"},
        {"orientation 9: no name, the value", 0x10112, PropertyShort, 1, Short(9), "9"},
        {"orientation 8", 0x10112, PropertyShort, 1, Short(8), "Left bottom"},
        {"resolution unit 3", 0x10128, PropertyShort, 1, Short(3), "Centimeters"},
        {"metering 6", 0x169207, PropertyShort, 1, Short(6), "Partial"},
        {"metering 7: the value", 0x169207, PropertyShort, 1, Short(7), "7"},
        {"camera quality 0: the value", 0x160201, PropertyShort, 1, Short(0), "0"},
        {"camera quality 3", 0x160201, PropertyShort, 1, Short(3), "Fine"},
        {"macro on", 0x160202, PropertyShort, 1, Short(1), "Macro on"},
        {"colour mode 1", 0x160203, PropertyShort, 1, Short(1), "Black and white"},
        {"flash fired", 0x169209, PropertyShort, 1, Short(1), "Flash fired"},
        {"make as text", 0x1010F, PropertyAscii, 6, Of(Bytes("Kodak\0", 6)), "Kodak"},
        {"make as bytes: the value", 0x1010F, PropertyByte, 2, {0x4b, 0x6f}, "4b, 6f"},
        {"light source 17", 0x169208, PropertyShort, 1, Short(17), "Standard light A"},
        {"colour space", 0x16A001, PropertyShort, 1, Short(0xFFFF), "Uncalibrated"},
        {"file source", 0x16A300, PropertyUndefined, 1, {3}, "Digital still camera"},
        {"shooting mode 3", 0x160200, PropertyLong, 3, Words32({3, 12, 0}), "Panorama, Picture# 12"},
        {"shooting mode 0", 0x160200, PropertyLong, 3, Words32({0, 12, 0}), "Single picture"},
        {"shooting mode 4: no name", 0x160200, PropertyLong, 3, Words32({4, 12, 0}), "4, 12, 0"},
        // Exposure: seconds = numerator / denominator.
        {"1/60 s", 0x16829A, PropertyRational, 1, Words32({1, 60}), "1/60"},
        {"10/600 s", 0x16829A, PropertyRational, 1, Words32({10, 600}), "1/60"},
        {"camera microseconds", 0x16829A, PropertyRational, 1, Words32({16667, 1000000}), "1/60"},
        {"2.5 s", 0x16829A, PropertyRational, 1, Words32({25, 10}), "2.5"},
        {"one second", 0x16829A, PropertyRational, 1, Words32({1, 1}), "1.0"},
        {"zero numerator", 0x16829A, PropertyRational, 1, Words32({0, 1}), "0/1"},
        {"zero denominator", 0x16829A, PropertyRational, 1, Words32({1, 0}), "1/0"},
        // User comment.
        {"comment ascii", 0x169286, PropertyUndefined, 12, Of(Bytes("ASCII\0\0\0Hi!!", 12)), "Hi!!"},
        {"comment unicode mark", 0x169286, PropertyUndefined, 10, Of(Bytes("UNICODE\0ab", 10)), "UNICODE"},
        {"comment of 8 bytes", 0x169286, PropertyUndefined, 8, Of(Bytes("ASCII\0\0\0", 8)), "ASCII"},
    };
    for (const TextCase& c : cases) {
        // Ids repeat in the table, so each row gets a set of its own and Find cannot return the
        // value of an earlier row.
        GQXPropertySet set;
        set.SetValue(c.id, c.type, c.count, c.bytes.data());
        GQString out;
        FormatPropertyText(*set.Find(c.id), out);
        // An EXPECT lets the loop go on after a mismatch, so the remaining rows run and the string
        // table is still reset below.
        EXPECT_STREQ(out.IsEmpty() ? "" : out.CStr(), c.text) << c.what;
    }
    platform::SetCurrentStringTable(nullptr);
}
