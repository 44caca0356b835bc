/*
 * Overwrites the clock fields of today's local date with the stored time and adds a day when that
 * moment has passed.
 */
#include "uploadtime.h"

#include <cstdlib>

namespace uploadtime {

namespace {
constexpr const char* kDefault = "02:00";
constexpr std::time_t kDay = 86400;
} // namespace

std::time_t Next(const std::string& text, std::time_t now)
{
    std::string t = (text.size() == 5 && text[2] == ':') ? text : kDefault;
    std::tm local {};
    ::localtime_r(&now, &local);
    local.tm_hour = std::atoi(t.substr(0, 2).c_str());
    local.tm_min = std::atoi(t.substr(3, 2).c_str());
    local.tm_sec = 0;
    // -1 makes mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    std::time_t candidate = std::mktime(&local);
    return now > candidate ? candidate + kDay : candidate;
}

} // namespace uploadtime
