/*
 * Builds date and time text from locale settings and reads Exif stamps into a struct tm. Long
 * dates split the locale's picture into fields and put them together again around the values,
 * while short dates take only the order, widths and first separator from theirs. The overloads
 * without settings load them on every call and otherwise give the same result. Exif text is parsed
 * and normalised through the C library first, then handed to the same formatters.
 */
#include "dateformat.h"

#include "localedatesettings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kFieldLetters[] = "dMy";

std::string Printf(const char* format, int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A long-date picture as fields (a letter and how often it repeats), each
// followed by the literal text up to the next field; quotes enclose literals.
struct Field {
    char letter;
    int count;
    std::string literal;
};

// For "dddd, MMMM d, yyyy" this gives dddd with ", ", MMMM with " ", d with ", " and yyyy with
// nothing. Text before the first field is collected in leading and dropped.
std::vector<Field> ParsePicture(const std::string& picture)
{
    std::vector<Field> fields;
    std::string leading;
    auto literal = [&]() -> std::string& { return fields.empty() ? leading : fields.back().literal; };
    for (std::size_t i = 0; i < picture.size();) {
        char c = picture[i];
        if (c == '\'') {
            std::size_t close = picture.find('\'', i + 1);
            // A quote that is never closed makes the rest of the picture literal.
            if (close == std::string::npos)
                close = picture.size();
            literal() += picture.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == 'd' || c == 'M' || c == 'y') {
            std::size_t end = picture.find_first_not_of(c, i);
            end = end == std::string::npos ? picture.size() : end;
            fields.push_back(Field{c, static_cast<int>(end - i), {}});
            i = end;
        } else {
            literal() += c;
            ++i;
        }
    }
    return fields;
}

const Field* FirstField(const std::vector<Field>& fields, std::size_t from, char letter)
{
    for (std::size_t i = from; i < fields.size(); ++i)
        if (fields[i].letter == letter)
            return &fields[i];
    return nullptr;
}

// One or two letters give the number, three the abbreviation and more the full name. The literal
// after the field goes with it, so a missing field leaves no stray separator.
std::string MonthPart(const Field* f, const struct tm& t, const LocaleDateSettings& s)
{
    if (!f)
        return {};
    int month = t.tm_mon + 1;
    std::string text = f->count == 1   ? Printf("%d", month)
                       : f->count == 2 ? Printf("%02d", month)
                       : f->count == 3 ? s.monthAbbreviations[t.tm_mon % 12]
                                       : s.monthNames[t.tm_mon % 12];
    return text + f->literal;
}

std::string DayPart(const Field* f, const struct tm& t)
{
    return f ? Printf(f->count >= 2 ? "%02d" : "%d", t.tm_mday) + f->literal : std::string();
}

std::string YearPart(const Field* f, const struct tm& t)
{
    if (!f)
        return {};
    // tm_year counts from 1900, so 2024 is stored as 124: four letters give 2024, fewer give 24.
    int year = f->count >= 4 ? t.tm_year + 1900 : t.tm_year % 100;
    return Printf(f->count == 1 ? "%d" : "%02d", year) + f->literal;
}

// The first field after any leading weekday decides the order of day, month and year; each part
// brings its own trailing literal. With the picture "dddd, MMMM d, yyyy", 5 March 2024 becomes
// "Tuesday, March 5, 2024".
std::string LongDate(const struct tm& t, unsigned flags, const LocaleDateSettings& s, const std::string& picture)
{
    std::vector<Field> fields = ParsePicture(picture);
    std::size_t rest = 0;
    std::string weekday;
    if (!fields.empty() && picture.rfind("ddd", 0) == 0) {
        const Field& f = fields[0];
        // Brings any tm_wday into 0 to 6, negative ones too: -1 becomes 6.
        int day = ((t.tm_wday % 7) + 7) % 7;
        weekday = (f.count >= 4 ? s.dayNames[day] : s.dayAbbreviations[day]) + f.literal;
        // Steps over the weekday field, which also uses the letter d and would otherwise be taken
        // for the day of the month.
        rest = 1;
    }
    // Clears the weekday with its literal; rest stays past the field, so the day is still found
    // correctly.
    if (flags & kDateNoWeekday)
        weekday.clear();
    std::string month = MonthPart(FirstField(fields, rest, 'M'), t, s);
    std::string day = DayPart(FirstField(fields, rest, 'd'), t);
    std::string year = YearPart(FirstField(fields, rest, 'y'), t);
    char first = rest < fields.size() ? fields[rest].letter : 0;
    switch (first) {
    case 'M':
        return weekday + month + day + year;
    case 'd':
        return weekday + day + month + year;
    case 'y':
        return weekday + year + month + day;
    default:
        // No usable field was found, so the default picture is used. That one must hold a day,
        // month or year field after any weekday, or this call would repeat without end.
        return LongDate(t, flags, s, LocaleDateSettings().longDate);
    }
}

// Takes the number up to the next separator and deletes both; without the
// separator, the number is required to be there or is the rest of the text.
bool TakeField(GQString& stamp, const char* separator, bool required, int& value)
{
    int pos = 0;
    if (stamp.Find(separator, &pos, 0)) {
        value = std::atoi(stamp.Left(pos).CStr());
        stamp.Delete(0, pos + 1);
        return true;
    }
    if (required)
        return false;
    value = std::atoi(stamp.CStr());
    stamp.Delete(0, stamp.GetLength());
    return true;
}

} // namespace

GQString FormatShortDate(const struct tm& t) { return FormatShortDate(t, LoadLocaleDateSettings()); }

GQString FormatShortDate(const struct tm& t, const LocaleDateSettings& s)
{
    const std::string& p = s.shortDate;
    int dayWidth = p.find("dd") != std::string::npos ? 2 : 1;
    int monthWidth = p.find("MM") != std::string::npos ? 2 : 1;
    // Three letters are enough for the four-digit year, unlike in YearPart, which needs four.
    bool fourDigits = p.find("yyy") != std::string::npos;

    char separator = s.dateSeparator.empty() ? '/' : s.dateSeparator[0];
    char first = 0;
    char next = 0;
    std::size_t start = p.find_first_of(kFieldLetters);
    if (start != std::string::npos) {
        first = p[start];
        std::size_t after = p.find_first_not_of(kFieldLetters, start);
        if (after != std::string::npos) {
            // Only the first character after the first field is kept, and it is used in both gaps:
            // "d. M. yyyy" gives 5.3.2024.
            separator = p[after];
            std::size_t second = p.find_first_of(kFieldLetters, after);
            next = second == std::string::npos ? 0 : p[second];
        }
    }
    // The order follows the first field letter and the letter of the next field.
    const char* order = "MDY";
    if (first == 'y')
        order = next == 'M' ? "YMD" : "YDM";
    else if (first == 'M')
        order = next == 'd' ? "MDY" : "MYD";
    else if (first == 'd')
        order = next == 'M' ? "DMY" : "DYM";
    struct Part {
        int value;
        int width;
    } parts[3];
    for (int i = 0; i < 3; ++i) {
        switch (order[i]) {
        case 'D':
            parts[i] = {t.tm_mday, dayWidth};
            break;
        case 'M':
            parts[i] = {t.tm_mon + 1, monthWidth};
            break;
        default:
            parts[i] = {fourDigits ? t.tm_year + 1900 : t.tm_year % 100, fourDigits ? 4 : 2};
        }
    }
    char buffer[64];
    // The star takes the width from the arguments, so width 2 pads 5 to 05 and width 1 leaves it
    // as it is.
    std::snprintf(buffer, sizeof buffer, "%0*d%c%0*d%c%0*d", parts[0].width, parts[0].value, separator, parts[1].width,
                  parts[1].value, separator, parts[2].width, parts[2].value);
    return GQString(buffer);
}

GQString FormatLongDate(const struct tm& t, unsigned flags)
{
    LocaleDateSettings s = LoadLocaleDateSettings();
    return GQString(LongDate(t, flags, s, s.longDate).c_str());
}

GQString FormatDate(const struct tm& t, unsigned flags)
{
    return (flags & kDateShort) ? FormatShortDate(t) : FormatLongDate(t, flags);
}

GQString FormatDate(const struct tm& t, unsigned flags, const LocaleDateSettings& s)
{
    return (flags & kDateShort) ? FormatShortDate(t, s) : GQString(LongDate(t, flags, s, s.longDate).c_str());
}

GQString FormatTime(const struct tm& t, unsigned flags) { return FormatTime(t, flags, LoadLocaleDateSettings()); }

GQString FormatTime(const struct tm& t, unsigned flags, const LocaleDateSettings& s)
{
    bool twelveHour = !(flags & kTime24Hour) && !s.clock24;
    // Midnight and noon both show as 12, and 13 shows as 1.
    int hour = twelveHour ? (t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12) : t.tm_hour;
    std::string text = Printf(s.hourLeadingZero ? "%02d" : "%d", hour) + s.timeSeparator + Printf("%02d", t.tm_min);
    if (!(flags & kTimeNoSeconds))
        text += s.timeSeparator + Printf("%02d", t.tm_sec);
    if (twelveHour)
        text += " " + (t.tm_hour < 12 ? s.morning : s.afternoon);
    return GQString(text.c_str());
}

// The blank after the day is required: "2024:03:05 " parses as midnight, "2024:03:05" does not.
// Fields taken before a failure are already gone from the stamp, while out is not written until
// the checks have passed.
int ParseExifDateTime(GQString& stamp, struct tm& out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!TakeField(stamp, ":", true, year) || !TakeField(stamp, ":", true, month) || !TakeField(stamp, " ", true, day))
        return 0;
    TakeField(stamp, ":", false, hour);
    TakeField(stamp, ":", false, minute);
    TakeField(stamp, ":", false, second);
    if (year < 1970 || year > 2038 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return 0;
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets the C library work out whether daylight saving applied at that time.
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    // Going through time_t and back fills in the weekday, which long dates need, and normalises
    // days the range check lets through: 31 February 2023 becomes 3 March.
    return ::localtime_r(&t, &out) ? 1 : 0;
}

GQString FormatExifDateTime(GQString stamp, bool longDate)
{
    struct tm t {};
    if (!ParseExifDateTime(stamp, t))
        return GQString();
    GQString date = longDate ? FormatLongDate(t, 0) : FormatShortDate(t);
    return date + GQString(" ") + FormatTime(t, 0);
}

GQString FormatExifDate(GQString stamp)
{
    struct tm t {};
    return ParseExifDateTime(stamp, t) ? FormatShortDate(t) : GQString();
}
