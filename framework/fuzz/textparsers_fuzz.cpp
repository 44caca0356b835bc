// Feeds untrusted text to the framework's parsers: scrambled settings, Exif
// date stamps, date pictures, paths, name patterns and searches.
#include "dateformat.h"
#include "gqpathstring.h"
#include "gqstring.h"
#include "localedatesettings.h"

#include "platform/files/filenames.h"
#include "platform/resourcetables/resourcestrings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

const platform::StringTable& quelvar_strings();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    std::string input(reinterpret_cast<const char*>(data), size);
    // The text ends at the first null byte because it is passed on as C strings; without one, find
    // gives npos and the whole input is kept.
    std::string text = input.substr(0, input.find('\0'));
    // Seven characters split into three and four, so b is empty only when the whole text is.
    std::size_t half = text.size() / 2;
    std::string a = text.substr(0, half), b = text.substr(half);

    GQString scrambled(a.c_str());
    if (!b.empty()) {
        scrambled.ScrambleWithKey(b.c_str());
        scrambled.UnscrambleWithKey(b.c_str());
        // Scrambling and unscrambling with the same key must give back the same text.
        if (scrambled.Compare(a.c_str()) != 0)
            std::abort();
    }
    GQString garbage(text.c_str());
    // Text that was never scrambled goes through as well; its result is not checked.
    garbage.UnscrambleWithKey("k\x01");

    GQString stamp(text.c_str());
    struct tm t {};
    if (ParseExifDateTime(stamp, t)) {
        FormatExifDateTime(GQString(text.c_str()), true);
    }

    LocaleDateSettings s;
    s.shortDate = a;
    s.longDate = b;
    SetLocaleDateSettingsOverride(&s);
    struct tm any {};
    // Keeps the weekday within 0 to 6: a byte of 10 gives 3.
    any.tm_wday = data[0] % 7;
    FormatDate(any, 0);
    FormatDate(any, kDateShort);
    // Ends the override before s goes out of scope.
    SetLocaleDateSettingsOverride(nullptr);

    GQPathString path(text.c_str());
    path.GetDirectory(false);
    path.GetParentFolder(true);
    path.GetFileName();
    path.GetExtension();
    path.GetBaseName();
    path.ValidateFileName();

    platform::MatchesNamePattern(a, b);
    int pos = 0;
    // With the flag 0, a reported hit must match b exactly at pos; with 1, the match is not
    // compared.
    if (GQString(a.c_str()).Find(b.c_str(), &pos, data[0] & 1) && a.compare(pos, b.size(), b) != 0 && !(data[0] & 1))
        std::abort();
    return 0;
}
