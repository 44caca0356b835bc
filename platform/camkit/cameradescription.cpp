/*
 * Parses a camera description line by line: each line is trimmed, split at its first equals sign,
 * and its checked value stored in the field the name picks. The first bad line ends the parse, but
 * fields set by earlier lines keep their new values. Names that never appear leave the caller's
 * values as they were, and a repeated name takes its last value.
 */
#include "cameradescription.h"

#include "camerakit.h"

#include <charconv>
#include <sstream>

namespace platform::camkit {

namespace {

std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r";
    std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The whole text must be one unsigned decimal number: "80%" stops at the percent sign and fails
// the end test, and a number too big for 64 bits comes back as an error code. On a range failure
// value has already been overwritten.
bool Number(const std::string& text, uint64_t low, uint64_t high, uint64_t& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

} // namespace

bool ParseCameraDescription(const std::string& text, CameraDescription& d, std::string& problem)
{
    std::istringstream lines(text);
    std::string line;
    // The number also counts skipped blank and comment lines, so a problem text names the line as
    // it stands in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        auto fail = [&](const std::string& what) {
            problem = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail("no \"=\"");
        std::string name = Trim(line.substr(0, equals));
        std::string value = Trim(line.substr(equals + 1));
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2); // keeps blanks at either end
        uint64_t n = 0;
        if (name == "type" || name == "maker") {
            // The limit leaves room for the NUL in the kit's 256-byte text buffers.
            if (value.empty() || value.size() >= kTextSize)
                return fail(name + " must have 1 to " + std::to_string(kTextSize - 1) + " characters");
            (name == "type" ? d.type : d.maker) = value;
        } else if (name == "id") {
            if (value.size() >= kIdSize)
                return fail("id must have at most " + std::to_string(kIdSize - 1) + " characters");
            d.id = value;
        } else if (name == "battery") {
            if (!Number(value, 0, 100, n))
                return fail("battery must be a level from 0 to 100");
            d.battery = int(n);
        } else if (name == "card") {
            if (value == "present")
                d.card = CardState::Present;
            else if (value == "absent")
                d.card = CardState::Absent;
            else if (value == "protected")
                d.card = CardState::Protected;
            else
                return fail("card must be present, absent or protected");
        } else if (name == "card size") {
            if (!Number(value, 0, UINT64_MAX, n))
                return fail("card size must be a number of bytes");
            d.cardSize = n;
        } else if (name == "fastest speed") {
            if (!Number(value, 1, 6, n))
                return fail("fastest speed must be a speed code from 1 to 6");
            d.fastestSpeed = int(n);
        } else if (name == "quality") {
            if (!Number(value, 0, 0xFFFF, n))
                return fail("quality must be a number from 0 to 65535");
            d.quality = int(n);
        } else {
            return fail("unknown name \"" + name + "\"");
        }
    }
    return true;
}

} // namespace platform::camkit
