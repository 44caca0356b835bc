#include "sendwelltexts.h"

#include "resourcestrings.h"

#include <cstdio>
#include <vector>

const platform::StringTable& sendwell_strings();

namespace {

template <typename... Args>
std::string Format(unsigned id, Args... args)
{
    std::string format = SendwellString(id);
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
