#pragma once
// Typed access to the values of one key of the settings store:
// <hive>\<root>\<company>\<product>[\<version>\<section>]. Hive 0 is the
// current user, any other the local machine. Missing keys are created on the
// way. Failures are silent: getters give the default, setters return false.
// Load and Save are the hooks through which a settings class reads and
// writes its whole set.
#include "gqstring.h"

#include <cstdint>
#include <optional>
#include <string>

class GQXProfile {
public:
    // A null name leaves that level empty; an empty version means no version
    // and no section level.
    GQXProfile(const char* root, const char* company, const char* product, const char* version, const char* section);
    GQXProfile(const GQXProfile&) = delete;
    GQXProfile& operator=(const GQXProfile&) = delete;

    virtual void DeleteSectionBothHives();
    virtual void Save();
    virtual void Load();
    virtual ~GQXProfile();

    // The value when it exists with the expected type, else the default.
    uint32_t GetDWORD(const char* name, uint32_t def, int hive = 0) const;
    GQString GetString(const char* name, const char* def, int hive = 0) const;
    // A binary value read as text (up to its first NUL).
    GQString GetBinaryString(const char* name, const char* def, int hive = 0) const;

    bool SetDWORD(const char* name, uint32_t value, int hive = 0);
    bool SetString(const char* name, const char* text, int hive = 0);
    // The text's bytes as a binary value, without the NUL.
    bool SetBinaryString(const char* name, const char* text, int hive = 0);
    bool DeleteValue(const char* name, int hive = 0);
    // Deletes the section key below the version key; false when there is no
    // version or no section.
    bool DeleteSection(int hive = 0);

    // The key paths, created when missing; nothing when the store cannot be used.
    std::optional<std::string> OpenProductKey(int hive) const;
    std::optional<std::string> OpenVersionKey(int hive) const;
    // The section key when there is a version, else the product key.
    std::optional<std::string> OpenSectionKey(int hive) const;

protected:
    GQString root_;
    GQString company_;
    GQString product_;
    GQString version_;
    GQString section_;

private:
    std::string ProductPath() const; // root\company\product
};
