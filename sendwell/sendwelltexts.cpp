/*
 * Looks up texts by id in the control's own string table and fills them with arguments. The
 * SendwellFormat overloads pass C strings and ints to one template, which fetches the format
 * through SendwellString. FormatTimeLeft fills its format itself, in a fixed buffer.
 */
#include "sendwelltexts.h"

#include "platform/resourcetables/resourcestrings.h"
#include "resources/sendwellstrings.h"

#include <cstdio>
#include <vector>

const platform::StringTable& sendwell_strings();

namespace {

template <typename... Args>
std::string Format(unsigned id, Args... args)
{
    std::string format = SendwellString(id);
    // This call only measures, so a long path is not cut. The second call needs one byte more for
    // the NUL, which the returned string leaves out.
    int n = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (n < 0)
        return format;
    std::vector<char> out(static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), format.c_str(), args...);
    return std::string(out.data(), static_cast<std::size_t>(n));
}

} // namespace

std::string SendwellString(unsigned id)
{
    const char* text = sendwell_strings().Find(id);
    return text ? text : "";
}

std::string SendwellFormat(unsigned id, const std::string& a) { return Format(id, a.c_str()); }

std::string SendwellFormat(unsigned id, const std::string& a, const std::string& b)
{
    return Format(id, a.c_str(), b.c_str());
}

std::string SendwellFormat(unsigned id, const std::string& a, int b) { return Format(id, a.c_str(), b); }

std::string FormatTimeLeft(long seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[64];
    // The hours wrap at a day: 90061 seconds show as 1, 1 and 1, with the 24 hours before them
    // dropped.
    std::snprintf(text, sizeof text, SendwellString(sendwellstrings::kTimeLeft).c_str(), static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}
