/*
 * Reads and sets a SANE device's options as text. Each call looks the option up by name afresh
 * through Find, fetches its descriptor and converts between text and the option's type. A missing
 * option gives an empty or false result. The presets are one process-wide list, stored here as
 * given.
 */
#include "saneoptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::twain {

namespace {

std::vector<std::pair<std::string, std::string>>& Presets()
{
    static std::vector<std::pair<std::string, std::string>> presets;
    return presets;
}

std::string NumberText(double value)
{
    // Six significant digits without trailing zeros: 1.5 gives "1.5" and 300.0 gives "300".
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

void SetSaneOptionPresets(std::vector<std::pair<std::string, std::string>> presets) { Presets() = std::move(presets); }
const std::vector<std::pair<std::string, std::string>>& SaneOptionPresets() { return Presets(); }

int SaneOptions::Find(const std::string& name) const
{
    // Option 0 holds the number of options, itself included, so a count of 5 means named options
    // can sit at 1 to 4.
    SANE_Int count = 0;
    if (sane_control_option(device_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(device_, i);
        if (d && d->name && name == d->name)
            return i;
    }
    return -1;
}

std::string SaneOptions::Get(const std::string& name) const
{
    int i = Find(name);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(device_, i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
        return {};
    // The extra zero byte ends a string that fills the option's whole size.
    std::vector<char> value(std::size_t(d->size) + 1, 0);
    if (sane_control_option(device_, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word word;
    std::memcpy(&word, value.data(), sizeof word);
    switch (d->type) {
    case SANE_TYPE_BOOL:
        return word ? "yes" : "no";
    case SANE_TYPE_INT:
        return std::to_string(word);
    case SANE_TYPE_FIXED:
        // Fixed values are 16.16 words: 98304 / 65536 reads as 1.5.
        return NumberText(SANE_UNFIX(word));
    case SANE_TYPE_STRING:
        return std::string(value.data());
    default:
        return {};
    }
}

bool SaneOptions::Set(const std::string& name, const std::string& text)
{
    int i = Find(name);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(device_, i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    SANE_Status status;
    if (d->type == SANE_TYPE_STRING) {
        // At least the option's full size, since a backend may take that many bytes, and longer
        // when the text needs it. With size 32, "Flatbed" fills 7 bytes and 25 zeros follow.
        std::vector<char> value(std::max<std::size_t>(std::size_t(d->size), text.size() + 1), 0);
        std::copy(text.begin(), text.end(), value.begin());
        status = sane_control_option(device_, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    } else if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP || d->size < SANE_Int(sizeof(SANE_Word))) {
        // Buttons and groups carry no value, and a size below one word leaves no room for a
        // number.
        return false;
    } else {
        // Conversion is lenient: any other text sets a bool to false, and text that does not start
        // with a number sets 0. The device still decides whether it takes the value.
        SANE_Word word;
        if (d->type == SANE_TYPE_BOOL)
            word = text == "yes" || text == "1" || text == "true" ? SANE_TRUE : SANE_FALSE;
        else if (d->type == SANE_TYPE_FIXED)
            word = SANE_FIX(std::strtod(text.c_str(), nullptr));
        else
            word = SANE_Word(std::strtol(text.c_str(), nullptr, 10));
        // Arrays (gamma tables) take the value in every place.
        std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word), word);
        status = sane_control_option(device_, i, SANE_ACTION_SET_VALUE, words.data(), nullptr);
    }
    return status == SANE_STATUS_GOOD;
}

std::vector<std::string> SaneOptions::Choices(const std::string& name) const
{
    std::vector<std::string> choices;
    int i = Find(name);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(device_, i);
    // The list ends with a null pointer, not a count.
    if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            choices.emplace_back(*s);
    return choices;
}

bool SaneOptions::Range(const std::string& name, OptionRange& range) const
{
    int i = Find(name);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(device_, i);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return false;
    // The bounds are raw words, so they need the same fixed-point conversion as the value itself.
    auto number = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        range = {number(d->constraint.range->min), number(d->constraint.range->max)};
        return true;
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list[0] > 0) {
        // A word list starts with its length: {3, 75, 150, 300} gives list[1] = 75 and list[3] =
        // 300 as the range.
        const SANE_Word* list = d->constraint.word_list;
        range = {number(list[1]), number(list[list[0]])};
        return true;
    }
    return false;
}

} // namespace platform::twain
