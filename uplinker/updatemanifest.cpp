/*
 * Reads the manifest text into entries by cutting it into lines and each line into TAB-separated
 * fields from the left. Dates and times are picked apart by digit position and joined into one UTC
 * time, which callers can compare with a file's modification time. Malformed digits do not reject
 * an entry; they only lower the numbers read.
 */
#include "updatemanifest.h"

#include <cstdlib>

namespace updatemanifest {

namespace {

// The leading decimal digits of field[start, start + count), as atoi reads
// them; characters past the field's end count as absent.
int Digits(const std::string& field, std::size_t start, std::size_t count)
{
    int value = 0;
    for (std::size_t i = start; i < start + count && i < field.size(); ++i) {
        char c = field[i];
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The text up to the next TAB, removed from line together with the TAB.
std::string TakeField(std::string& line)
{
    std::size_t tab = line.find('\t');
    std::string field = line.substr(0, tab);
    // Without a TAB the whole rest is the field and line becomes empty, so later calls return
    // empty fields.
    line.erase(0, tab == std::string::npos ? line.size() : tab + 1);
    return field;
}

} // namespace

std::vector<Entry> Parse(const std::string& text)
{
    std::vector<Entry> entries;
    std::size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of("\r\n", pos);
        if (pos == std::string::npos)
            break;
        std::size_t end = text.find_first_of("\r\n", pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end;
        Entry entry;
        entry.name = TakeField(line);
        std::string date = TakeField(line);
        std::string time = TakeField(line);
        // Three fields are gone by now, so line starts at the size; strtoul stops at the first
        // character that is no digit.
        entry.size = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
        if (entry.name.empty())
            continue;
        struct tm fields {};
        // struct tm counts years from 1900 and months from 0: "20240315" becomes 124, 2 and 15.
        fields.tm_year = Digits(date, 0, 4) - 1900;
        fields.tm_mon = Digits(date, 4, 2) - 1;
        fields.tm_mday = Digits(date, 6, 2);
        fields.tm_hour = Digits(time, 0, 2);
        fields.tm_min = Digits(time, 3, 2);
        fields.tm_sec = Digits(time, 6, 2);
        // timegm reads the fields as UTC whatever the local zone, and carries values out of range
        // over into the neighbouring fields.
        entry.version = ::timegm(&fields);
        entries.push_back(std::move(entry));
        if (end == std::string::npos)
            break;
    }
    return entries;
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

} // namespace updatemanifest
