/*
 * Converts ids between 16 bytes and braced text, keeping the bytes in the order they are written,
 * with no swapping within groups. Parse does the checking and FromString relies on it.
 */
#include "classid.h"

#include <cstdio>

namespace platform::control {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Positions of the dashes inside the braces.
constexpr std::size_t kDashes[] = {9, 14, 19, 24};

} // namespace

bool ClassId::Parse(std::string_view text, ClassId& id)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    ClassId parsed;
    std::size_t byte = 0;
    // Each group has an even number of digits, so a pair never straddles a dash, and the 32 digits
    // fill exactly 16 bytes. "F5" becomes 15 << 4 | 5 = 245.
    for (std::size_t i = 1; i < 37;) {
        if (i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3]) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        parsed.bytes[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    // Assigned only after the whole text has passed, so FromString still holds its zeros after a
    // failure.
    id = parsed;
    return true;
}

ClassId ClassId::FromString(std::string_view text)
{
    ClassId id;
    Parse(text, id);
    return id;
}

std::string ClassId::ToString() const
{
    const auto& b = bytes;
    // 38 characters and the ending zero.
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

} // namespace platform::control
