/*
 * Maps sections and entries onto keys and values of the settings store. Each read, write and
 * delete builds its key through SectionKey, so profiles made with the same two names reach the
 * same entries. Nothing is cached here: every call goes to the registry functions.
 */
#include "appprofile.h"

#include "registry.h"

namespace platform {

namespace {
constexpr auto kUser = registry::Hive::CurrentUser;
}

AppProfile::AppProfile(std::string company, std::string application)
    : company_(std::move(company)), application_(std::move(application))
{
}

std::string AppProfile::SectionKey(const std::string& section) const
{
    return "Software\\" + company_ + "\\" + application_ + "\\" + section;
}

std::string AppProfile::GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& def) const
{
    return registry::GetString(kUser, SectionKey(section), entry).value_or(def);
}

bool AppProfile::WriteProfileString(const std::string& section, const std::string& entry, const char* value)
{
    if (!value)
        return registry::DeleteValue(kUser, SectionKey(section), entry);
    return registry::SetString(kUser, SectionKey(section), entry, value);
}

bool AppProfile::DeleteSection(const std::string& section) { return registry::DeleteKey(kUser, SectionKey(section)); }

unsigned AppProfile::GetProfileInt(const std::string& section, const std::string& entry, int def) const
{
    // A negative def comes back as its unsigned image: -1 gives 4294967295, the same 32 bits
    // WriteProfileInt passes on for -1.
    return registry::GetDword(kUser, SectionKey(section), entry).value_or(static_cast<unsigned>(def));
}

bool AppProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return registry::SetDword(kUser, SectionKey(section), entry, static_cast<uint32_t>(value));
}

} // namespace platform
