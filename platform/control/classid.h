#pragma once
// A 16-byte class, interface or type-library id, with its registry text form
// "{F553BB33-EE48-11D0-828E-0000C0166779}". Ids are compared as bytes; the
// text form is written in upper case and read in either case.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::control {

struct ClassId {
    // The fields in their text order: one 32-bit, two 16-bit groups, then 8 bytes.
    std::array<uint8_t, 16> bytes{};

    // True when text is exactly the braced form.
    static bool Parse(std::string_view text, ClassId& id);
    // The id of a braced text known to be sound (a library's own ids); all
    // zeros when it is not.
    static ClassId FromString(std::string_view text);
    std::string ToString() const;

    friend bool operator==(const ClassId&, const ClassId&) = default;
};

} // namespace platform::control
