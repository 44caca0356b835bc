#pragma once
// A SANE device's options by name, read and set as text (the way the source
// dialog and the option presets speak of them).
#include <sane/sane.h>

#include <string>
#include <utility>
#include <vector>

namespace platform::twain {

struct OptionRange {
    double minimum = 0;
    double maximum = 0;
};

class SaneOptions {
public:
    explicit SaneOptions(SANE_Handle device) : device_(device) {}

    bool Has(const std::string& name) const { return Find(name) >= 0; }
    // The value as text: a number (fixed values as decimals), a string, "yes"/"no"; empty when absent.
    std::string Get(const std::string& name) const;
    // Sets the value from text; false when the option is missing, inactive or refuses it.
    bool Set(const std::string& name, const std::string& value);
    // The choices of a string option with a list (empty otherwise).
    std::vector<std::string> Choices(const std::string& name) const;
    // The range of a number option (its lowest and highest listed values for a word list).
    bool Range(const std::string& name, OptionRange& range) const;

private:
    int Find(const std::string& name) const;

    SANE_Handle device_;
};

// Option values every SANE source takes when it opens, before its dialog shows
// them: for the device's own options that the dialog does not offer (a test
// device's picture, a benchmark's page). Names and texts as SaneOptions::Set takes them.
void SetSaneOptionPresets(std::vector<std::pair<std::string, std::string>> presets);
const std::vector<std::pair<std::string, std::string>>& SaneOptionPresets();

} // namespace platform::twain
