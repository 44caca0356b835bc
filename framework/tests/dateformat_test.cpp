/*
 * Checks how dates and times are written from locale pictures, how Exif stamps are read, and how
 * the settings are taken from the environment. The Dates tests install a fixed set of English
 * settings as an override, change single fields where a case needs it, and compare the finished
 * text, so the machine's own locale plays no part. The last test loads settings without an
 * override and uses the C locale to get known values.
 */
#include "dateformat.h"

#include "localedatesettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets names only and leaves the pictures, separators and clock at the defaults of
// LocaleDateSettings. The day names start with Sunday, to match tm_wday, and the month names with
// January, to match tm_mon.
LocaleDateSettings English()
{
    LocaleDateSettings s;
    s.dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.dayAbbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    s.monthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return s;
}

// Tuesday 5 June 2001, 14:05:09.
struct tm June5(int hour = 14, int minute = 5, int second = 9)
{
    struct tm t {};
    // struct tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so 2001, June
    // and Tuesday become 101, 5 and 2.
    t.tm_year = 101;
    t.tm_mon = 5;
    t.tm_mday = 5;
    t.tm_wday = 2;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class Dates : public ::testing::Test {
protected:
    void Use(const LocaleDateSettings& s) { SetLocaleDateSettingsOverride(&s); }
    void SetUp() override { Use(English()); }
    // The override is shared by the whole process, so it is taken away before another test runs.
    void TearDown() override { SetLocaleDateSettingsOverride(nullptr); }
};

} // namespace

TEST_F(Dates, ShortDatesFollowThePicture)
{
    // A single d or M drops the leading zero and a doubled one keeps it, so 5 June is "5.6." or
    // "05/06". An empty picture still gives a date, 6/5/01.
    struct Case {
        const char* picture;
        const char* text;
    } cases[] = {
        {"MM/dd/yy", "06/05/01"}, {"d.M.yyyy", "5.6.2001"}, {"yyyy-MM-dd", "2001-06-05"}, {"dd/MM/yyyy", "05/06/2001"},
        {"yy/dd/MM", "01/05/06"}, {"M-yy-d", "6-01-5"},     {"d yyyy M", "5 2001 6"},     {"", "6/5/01"},
    };
    for (const auto& c : cases) {
        LocaleDateSettings s = English();
        s.shortDate = c.picture;
        Use(s);
        EXPECT_STREQ(FormatDate(June5(), kDateShort).CStr(), c.text) << c.picture;
    }
}

TEST_F(Dates, LongDatesFollowThePicture)
{
    // Text in quotes is copied as it stands, and an empty pair of quotes adds nothing.
    // kDateNoWeekday also removes the literal after the weekday, so "Tue, " goes as a whole. "at
    // noon" names no day, month or year and falls back to the default long form. A single y gives
    // 2001 as 1.
    struct Case {
        const char* picture;
        unsigned flags;
        const char* text;
    } cases[] = {
        {"ddd', 'MMMM' 'dd', 'yyyy", 0, "Tue, June 05, 2001"},
        {"ddd', 'MMMM' 'dd', 'yyyy", kDateNoWeekday, "June 05, 2001"},
        {"dddd, d. MMMM yyyy", 0, "Tuesday, 5. June 2001"},
        {"dddd', 'yyyy' 'MMM' 'd", 0, "Tuesday, 2001 Jun 5"},
        {"MM/dd/yy", 0, "06/05/01"},
        {"d''MMMM", 0, "5June"},
        {"at noon", 0, "Tue, June 05, 2001"},
        {"d.M.y", 0, "5.6.1"},
    };
    for (const auto& c : cases) {
        LocaleDateSettings s = English();
        s.longDate = c.picture;
        Use(s);
        EXPECT_STREQ(FormatDate(June5(), c.flags).CStr(), c.text) << c.picture;
    }
}

TEST_F(Dates, TimesInBothClocks)
{
    // On the 12-hour clock 14 becomes 02 PM, while hours 0 and 12 are both written as 12, with AM
    // and PM telling them apart.
    EXPECT_STREQ(FormatTime(June5(), 0).CStr(), "02:05:09 PM");
    EXPECT_STREQ(FormatTime(June5(), kTime24Hour).CStr(), "14:05:09");
    EXPECT_STREQ(FormatTime(June5(), kTimeNoSeconds).CStr(), "02:05 PM");
    EXPECT_STREQ(FormatTime(June5(0, 0, 0), 0).CStr(), "12:00:00 AM");
    EXPECT_STREQ(FormatTime(June5(12, 0, 0), 0).CStr(), "12:00:00 PM");

    LocaleDateSettings german = English();
    // The locale's own clock gives 24 hours without kTime24Hour. Only the hour loses its leading
    // zero: the minute stays 05.
    german.clock24 = true;
    german.hourLeadingZero = false;
    german.timeSeparator = ".";
    Use(german);
    EXPECT_STREQ(FormatTime(June5(9, 5, 0), 0).CStr(), "9.05.00");
}

TEST_F(Dates, ExifStampsFrom1970To2038)
{
    // The year alone sets the range, so 2038:01:19 03:14:08 still parses although it is one second
    // past what a signed 32-bit count from 1970 can hold. The space after the date is required,
    // but the time after it is not: without one the result is midnight. The rows that fail leave
    // the numbers at 0, as they are not compared.
    struct Case {
        const char* stamp;
        bool parses;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    } cases[] = {
        {"2001:06:05 14:05:09", true, 2001, 6, 5, 14, 5, 9},
        {"2001:06:05 ", true, 2001, 6, 5, 0, 0, 0},
        {"1970:01:01 00:00:00", true, 1970, 1, 1, 0, 0, 0},
        {"2038:01:19 03:14:08", true, 2038, 1, 19, 3, 14, 8},
        {"2038:12:31 23:59:59", true, 2038, 12, 31, 23, 59, 59},
        {"2001:06:05", false},
        {"1969:12:31 23:59:59", false},
        {"2039:01:01 00:00:00", false},
        {"2001:13:05 14:05:09", false},
        {"2001:06:00 14:05:09", false},
        {"2001:06:05 24:00:00", false},
        {"2001:06:05 12:60:00", false},
        {"", false},
        {"garbage", false},
    };
    for (const auto& c : cases) {
        GQString stamp(c.stamp);
        struct tm t {};
        // A wrong result ends the test here, as the fields of t would mean nothing.
        ASSERT_EQ(ParseExifDateTime(stamp, t), c.parses ? 1 : 0) << c.stamp;
        if (!c.parses)
            continue;
        EXPECT_EQ(t.tm_year + 1900, c.year) << c.stamp;
        EXPECT_EQ(t.tm_mon + 1, c.month) << c.stamp;
        EXPECT_EQ(t.tm_mday, c.day) << c.stamp;
        EXPECT_EQ(t.tm_hour, c.hour) << c.stamp;
        EXPECT_EQ(t.tm_min, c.minute) << c.stamp;
        EXPECT_EQ(t.tm_sec, c.second) << c.stamp;
        EXPECT_TRUE(stamp.IsEmpty()) << "the stamp is consumed";
    }
}

TEST_F(Dates, ExifStampsInBothDisplayForms)
{
    // The flag picks the short or the long date, and the time follows either one. A stamp that
    // does not parse gives an empty text, not an error.
    EXPECT_STREQ(FormatExifDateTime(GQString("2001:06:05 14:05:09"), false).CStr(), "06/05/01 02:05:09 PM");
    EXPECT_STREQ(FormatExifDateTime(GQString("2001:06:05 14:05:09"), true).CStr(), "Tue, June 05, 2001 02:05:09 PM");
    EXPECT_STREQ(FormatExifDate(GQString("2038:12:31 23:59:59")).CStr(), "12/31/38");
    EXPECT_STREQ(FormatExifDate(GQString("1970:01:01 00:00:00")).CStr(), "01/01/70");
    EXPECT_STREQ(FormatExifDateTime(GQString("2039:01:01 00:00:00"), true).CStr(), "");
    EXPECT_STREQ(FormatExifDate(GQString("2001:06:05")).CStr(), "");
}

TEST(LocaleDates, ReadFromTheEnvironmentsLocale)
{
    // The strftime codes become picture letters: %d has a leading zero and turns into dd, %e has
    // none and turns into d.
    EXPECT_EQ(DatePictureFromFormat("%d.%m.%Y"), "dd.MM.yyyy");
    EXPECT_EQ(DatePictureFromFormat("%m/%d/%y"), "MM/dd/yy");
    EXPECT_EQ(DatePictureFromFormat("%e %B %Y"), "d MMMM yyyy");

    ::setenv("LC_ALL", "C", 1);
    // Loaded after LC_ALL is set, since that variable outranks the other locale variables. The C
    // locale writes its time as %H:%M:%S, hence the 24-hour clock.
    LocaleDateSettings s = LoadLocaleDateSettings();
    EXPECT_EQ(s.shortDate, "MM/dd/yy");
    EXPECT_EQ(s.dateSeparator, "/");
    EXPECT_EQ(s.timeSeparator, ":");
    EXPECT_TRUE(s.clock24);
    EXPECT_EQ(s.morning, "AM");
    EXPECT_EQ(s.dayNames[0], "Sunday");
    EXPECT_EQ(s.monthAbbreviations[11], "Dec");
    ::unsetenv("LC_ALL");
}
