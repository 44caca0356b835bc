/*
 * Builds key paths from the stored names and reads or writes single values below them. Every
 * access goes through OpenSectionKey, which creates the key if needed and returns its path, not an
 * open handle, so there is nothing to close and no key is cached between calls. Even a getter can
 * therefore create keys.
 */
#include "gqxprofile.h"

#include "platform/system/registry.h"

namespace reg = platform::registry;

namespace {

// Creating a key creates the keys above it too: one look-up when it exists.
std::optional<std::string> Created(int hive, std::string path)
{
    // A failed creation becomes an empty optional, which the getters turn into the default and the
    // setters into false.
    if (!reg::CreateKey(reg::HiveFromIndex(hive), path))
        return std::nullopt;
    return path;
}

} // namespace

GQXProfile::GQXProfile(const char* root, const char* company, const char* product, const char* version,
                       const char* section)
    : root_(root), company_(company), product_(product), version_(version), section_(section)
{
}

GQXProfile::~GQXProfile() = default;

void GQXProfile::DeleteSectionBothHives()
{
    DeleteSection(0);
    DeleteSection(1);
}

void GQXProfile::Save() {}

void GQXProfile::Load() {}

std::string GQXProfile::ProductPath() const
{
    return std::string(root_.CStr()) + "\\" + company_.CStr() + "\\" + product_.CStr();
}

std::optional<std::string> GQXProfile::OpenProductKey(int hive) const { return Created(hive, ProductPath()); }

std::optional<std::string> GQXProfile::OpenVersionKey(int hive) const
{
    if (version_.IsEmpty())
        return std::nullopt;
    return Created(hive, ProductPath() + "\\" + version_.CStr());
}

// With a version of 1.0 and a section of Main the path ends in product\1.0\Main. If that key
// cannot be created, or there is no version, values live directly in the product key.
std::optional<std::string> GQXProfile::OpenSectionKey(int hive) const
{
    if (!version_.IsEmpty()) {
        if (auto section = Created(hive, ProductPath() + "\\" + version_.CStr() + "\\" + section_.CStr()))
            return section;
    }
    return OpenProductKey(hive);
}

uint32_t GQXProfile::GetDWORD(const char* name, uint32_t def, int hive) const
{
    auto key = OpenSectionKey(hive);
    // The default covers both an unusable key and a value that could not be read.
    return key ? reg::GetDword(reg::HiveFromIndex(hive), *key, name).value_or(def) : def;
}

GQString GQXProfile::GetString(const char* name, const char* def, int hive) const
{
    auto key = OpenSectionKey(hive);
    auto text = key ? reg::GetString(reg::HiveFromIndex(hive), *key, name) : std::nullopt;
    return text ? GQString(text->c_str()) : GQString(def);
}

GQString GQXProfile::GetBinaryString(const char* name, const char* def, int hive) const
{
    auto key = OpenSectionKey(hive);
    auto bytes = key ? reg::GetBinary(reg::HiveFromIndex(hive), *key, name) : std::nullopt;
    if (!bytes)
        return GQString(def);
    // SetBinaryString stores no terminator, so one is added before the bytes are read as a C
    // string; an empty value thus gives an empty string, not the default.
    bytes->push_back(0);
    return GQString(reinterpret_cast<const char*>(bytes->data()));
}

bool GQXProfile::SetDWORD(const char* name, uint32_t value, int hive)
{
    auto key = OpenSectionKey(hive);
    return key && reg::SetDword(reg::HiveFromIndex(hive), *key, name, value);
}

bool GQXProfile::SetString(const char* name, const char* text, int hive)
{
    auto key = OpenSectionKey(hive);
    return key && reg::SetString(reg::HiveFromIndex(hive), *key, name, text ? text : "");
}

bool GQXProfile::SetBinaryString(const char* name, const char* text, int hive)
{
    auto key = OpenSectionKey(hive);
    // Null text is stored as an empty value; it does not delete the value.
    std::string bytes = text ? text : "";
    return key && reg::SetBinary(reg::HiveFromIndex(hive), *key, name, bytes.data(), bytes.size());
}

bool GQXProfile::DeleteValue(const char* name, int hive)
{
    auto key = OpenSectionKey(hive);
    return key && reg::DeleteValue(reg::HiveFromIndex(hive), *key, name);
}

bool GQXProfile::DeleteSection(int hive)
{
    // An empty section name would name the version key itself.
    if (section_.IsEmpty())
        return false;
    // Unlike the value functions, this never falls back to the product key, so a missing version
    // cannot lead to deleting product-wide settings. The version key is created if it was missing.
    auto version = OpenVersionKey(hive);
    return version && reg::DeleteKey(reg::HiveFromIndex(hive), *version + "\\" + section_.CStr());
}
