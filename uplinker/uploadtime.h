#pragma once
// The daily upload time: "HH:MM" as Quelvar stores it.
#include <ctime>
#include <string>

namespace uploadtime {

// The next moment at that time of day after now (today's when it is still
// ahead, else tomorrow's), in local time. A text that is not 5 characters
// with ':' at index 2 counts as "02:00"; out-of-range hours or minutes are
// normalised the way the calendar does.
std::time_t Next(const std::string& text, std::time_t now);

} // namespace uploadtime
