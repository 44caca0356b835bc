#pragma once
// The user's date and time conventions, read from the locale of the
// environment (LC_TIME, LANG) in the pictures the date formatting works with:
// "MM/dd/yy", "ddd', 'MMMM' 'dd', 'yyyy" and the like.
#include <array>
#include <string>

struct LocaleDateSettings {
    bool clock24 = false;
    bool hourLeadingZero = true;
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string morning = "AM";
    std::string afternoon = "PM";
    std::string shortDate = "MM/dd/yy";
    std::string longDate = "ddd', 'MMMM' 'dd', 'yyyy";
    // Sunday first; January first.
    std::array<std::string, 7> dayNames, dayAbbreviations;
    std::array<std::string, 12> monthNames, monthAbbreviations;
};

// Reads the settings afresh (so a change of locale shows at the next
// formatting) and returns them.
LocaleDateSettings LoadLocaleDateSettings();

// Tests fix the settings: while set, LoadLocaleDateSettings returns a copy of these.
void SetLocaleDateSettingsOverride(const LocaleDateSettings* settings);

// The picture of a strftime date format: "%d.%m.%Y" gives "dd.MM.yyyy".
std::string DatePictureFromFormat(const std::string& format);
