#pragma once
// The application's profile: named entries in sections, kept in the settings
// store under Software\<company>\<application>\<section> of the current user
// ("Settings"/"WindowPos", "Configuration"/"Toolbar", ...). Numbers are stored
// as 32-bit values and texts as string values, so every program that reads
// the store sees the same types.
#include <string>

namespace platform {

class AppProfile {
public:
    AppProfile(std::string company, std::string application);

    // The entry's text, or def when it is missing or not a text.
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& def = std::string()) const;
    // A null value deletes the entry.
    bool WriteProfileString(const std::string& section, const std::string& entry, const char* value);
    // Deletes the whole section.
    bool DeleteSection(const std::string& section);
    // The entry's number, or def when it is missing or not a number.
    unsigned GetProfileInt(const std::string& section, const std::string& entry, int def) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

    // Software\<company>\<application>\<section>
    std::string SectionKey(const std::string& section) const;

private:
    std::string company_;
    std::string application_;
};

} // namespace platform
