#pragma once
// Dates and times shown in the user's locale style: short and long dates,
// times of day, and Exif date stamps ("YYYY:MM:DD HH:MM:SS").
#include "gqstring.h"

#include <ctime>

struct LocaleDateSettings;

// Flags of FormatDate.
constexpr unsigned kDateShort = 0x1;     // the short form; else the long one
constexpr unsigned kDateNoWeekday = 0x2; // the long form without its weekday
// Flags of FormatTime.
constexpr unsigned kTime24Hour = 0x1; // the 24-hour clock whatever the locale uses
constexpr unsigned kTimeNoSeconds = 0x4;

GQString FormatDate(const struct tm& t, unsigned flags);
GQString FormatShortDate(const struct tm& t);
GQString FormatLongDate(const struct tm& t, unsigned flags);
GQString FormatTime(const struct tm& t, unsigned flags);
// The same with settings the caller loaded once (LoadLocaleDateSettings), for
// long runs of dates.
GQString FormatDate(const struct tm& t, unsigned flags, const LocaleDateSettings& settings);
GQString FormatShortDate(const struct tm& t, const LocaleDateSettings& settings);
GQString FormatTime(const struct tm& t, unsigned flags, const LocaleDateSettings& settings);

// Parses a date stamp, consuming it (each field and its separator are deleted
// from stamp). Accepts the years 1970 to 2038; the time may be missing
// (midnight). 1 with the local time in out, else 0.
int ParseExifDateTime(GQString& stamp, struct tm& out);
// The date (long or short), a blank and the time with seconds; empty when the
// stamp does not parse.
GQString FormatExifDateTime(GQString stamp, bool longDate);
// The short date alone; empty when the stamp does not parse.
GQString FormatExifDate(GQString stamp);
