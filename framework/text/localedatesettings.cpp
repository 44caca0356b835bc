/*
 * Reads date and time conventions from the environment's locale and turns its strftime formats
 * into pictures such as "dd/MM/yy". LoadLocaleDateSettings returns the override if one is set,
 * otherwise a cached result that Read renews when the locale variables change. Read opens a locale
 * object of its own, so the process-wide locale stays as it is.
 */
#include "localedatesettings.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <mutex>
#include <optional>

namespace {

// Guards the override as well as the cache inside LoadLocaleDateSettings.
std::mutex mutex;
std::optional<LocaleDateSettings> override;

// strftime conversions spelled out, so that only single fields remain.
std::string Expand(const std::string& format, locale_t locale)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        char c = format[++i];
        // The modifier is dropped and the conversion after it used, so "%Ey" is treated as "%y".
        if (c == 'E' || c == 'O') // alternative-era modifiers
            c = i + 1 < format.size() ? format[++i] : c;
        switch (c) {
        case 'D':
            out += "%m/%d/%y";
            break;
        case 'F':
            out += "%Y-%m-%d";
            break;
        case 'T':
            out += "%H:%M:%S";
            break;
        case 'R':
            out += "%H:%M";
            break;
        case 'r':
            // The locale's 12-hour format may itself contain combined conversions, hence the
            // recursion.
            out += Expand(nl_langinfo_l(T_FMT_AMPM, locale), locale);
            break;
        default:
            out += '%';
            out += c;
        }
    }
    return out;
}

std::string TimeSeparator(const std::string& format)
{
    std::size_t hour = format.find_first_of("HIkl");
    if (hour == std::string::npos || hour + 1 >= format.size() || format[hour + 1] == '%')
        return ":";
    // Takes the text between the hour and the next conversion: "%H.%M" gives ".".
    std::size_t end = format.find('%', hour + 1);
    return format.substr(hour + 1, end == std::string::npos ? std::string::npos : end - hour - 1);
}

// Locales with a 24-hour clock often have empty AM and PM texts.
std::string OrDefault(const char* text, const char* def) { return text && *text ? text : def; }

// Long dates follow the order of the short one; glibc has no long-date format.
std::string LongPicture(const std::string& shortPicture)
{
    std::size_t field = shortPicture.find_first_of("dMy");
    char first = field == std::string::npos ? 'M' : shortPicture[field];
    // Text in single quotes is literal, so the first picture reads like "Monday, 5 May 2025" in
    // English.
    if (first == 'd')
        return "dddd', 'd' 'MMMM' 'yyyy";
    if (first == 'y')
        return "dddd', 'yyyy' 'MMMM' 'd";
    return LocaleDateSettings().longDate;
}

LocaleDateSettings Read()
{
    LocaleDateSettings s;
    // The empty name selects the environment's locale. This fails when that locale is not
    // installed, and "C" is used instead.
    locale_t locale = newlocale(LC_ALL_MASK, "", nullptr);
    if (!locale)
        locale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!locale)
        return s;
    std::string timeFormat = Expand(nl_langinfo_l(T_FMT, locale), locale);
    s.clock24 = timeFormat.find("%I") == std::string::npos && timeFormat.find("%l") == std::string::npos;
    s.hourLeadingZero = timeFormat.find("%k") == std::string::npos && timeFormat.find("%l") == std::string::npos;
    s.timeSeparator = TimeSeparator(timeFormat);
    s.morning = OrDefault(nl_langinfo_l(AM_STR, locale), "AM");
    s.afternoon = OrDefault(nl_langinfo_l(PM_STR, locale), "PM");
    s.shortDate = DatePictureFromFormat(Expand(nl_langinfo_l(D_FMT, locale), locale));
    std::size_t separator = s.shortDate.find_first_not_of("dMy");
    s.dateSeparator = separator == std::string::npos ? "/" : s.shortDate.substr(separator, 1);
    s.longDate = LongPicture(s.shortDate);
    for (int i = 0; i < 7; ++i) {
        s.dayNames[i] = nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), locale);
        s.dayAbbreviations[i] = nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), locale);
    }
    for (int i = 0; i < 12; ++i) {
        s.monthNames[i] = nl_langinfo_l(static_cast<nl_item>(MON_1 + i), locale);
        s.monthAbbreviations[i] = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), locale);
    }
    // The texts belong to the locale object, so they must be copied into s before it is freed.
    freelocale(locale);
    return s;
}

} // namespace

// Expects combined conversions to be expanded already, since a "%D" would be dropped here.
// "%d.%m.%Y" gives "dd.MM.yyyy".
std::string DatePictureFromFormat(const std::string& format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i]) {
        case 'd':
            out += "dd";
            break;
        case 'e':
            out += "d";
            break;
        case 'm':
            out += "MM";
            break;
        case 'y':
            out += "yy";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'b':
        case 'h':
            out += "MMM";
            break;
        case 'B':
            out += "MMMM";
            break;
        case 'a':
            out += "ddd";
            break;
        case 'A':
            out += "dddd";
            break;
        default:
            break; // fields the pictures do not have
        }
    }
    return out;
}

// The locale is the environment's, so it changes only with these variables;
// reading it costs far more than a formatting.
std::string LocaleKey()
{
    std::string key;
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        key += value ? value : "";
        // The line break keeps the variables apart, so the same value in LC_ALL and in LANG gives
        // different keys.
        key += '\n';
    }
    return key;
}

LocaleDateSettings LoadLocaleDateSettings()
{
    static std::string readFor;
    static LocaleDateSettings read;
    std::lock_guard<std::mutex> lock(mutex);
    if (override)
        return *override;
    std::string key = LocaleKey();
    // A key holds at least three line breaks, so it differs from the initial empty readFor and the
    // first call reads the locale.
    if (key != readFor) {
        read = Read();
        // Set after Read has returned, so an exception there leaves the old key and the next call
        // tries again.
        readFor = key;
    }
    return read;
}

void SetLocaleDateSettingsOverride(const LocaleDateSettings* settings)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Null removes the override; the cached locale settings are kept and used again.
    override = settings ? std::optional<LocaleDateSettings>(*settings) : std::nullopt;
}
