/*
 * Measures texts through a cache whose key is the text with its interchangeable digits replaced by
 * '0'. Of builds the key, asks the two digit checks which digits may be replaced, and shapes the
 * text only when the key is new. The checks run on first need and keep their answers, with -1 for
 * not yet known, so later calls cost a scan and a lookup.
 */
#include "textwidths.h"

#include <cstring>

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

// Filling every byte with 0xFF makes each signed char entry -1, the mark for an unchecked
// neighbour.
TextWidths::TextWidths(const QFont& font) : metrics_(font) { std::memset(besideAlike_, -1, sizeof besideAlike_); }

int TextWidths::Measure(std::string_view text) const
{
    return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool TextWidths::DigitsAlike()
{
    if (digitsAlike_ < 0) {
        digitsAlike_ = 1;
        int pair = Measure("00");
        for (char a = '0'; a <= '9' && digitsAlike_; ++a) {
            char single[] = {a};
            digitsAlike_ = Measure(std::string_view(single, 1)) == metrics_.horizontalAdvance(QLatin1Char('0'));
            // Equal single widths are not enough, since kerning can change a pair, so all
            // two-digit pairs must match "00".
            for (char b = '0'; b <= '9' && digitsAlike_; ++b) {
                char two[] = {a, b};
                digitsAlike_ = Measure(std::string_view(two, 2)) == pair;
            }
        }
    }
    return digitsAlike_ == 1;
}

bool TextWidths::DigitsAlikeBeside(unsigned char neighbour)
{
    if (neighbour >= 128)
        return false; // a character of several bytes: its digits stay as they are
    if (IsDigit(neighbour))
        return true; // the pairs of digits were checked with the digits themselves
    // The index stays below 128, the size of the table, because larger bytes have already
    // returned.
    signed char& alike = besideAlike_[neighbour];
    if (alike < 0) {
        char before[] = {'0', static_cast<char>(neighbour)}, after[] = {static_cast<char>(neighbour), '0'};
        int widthBefore = Measure(std::string_view(before, 2)), widthAfter = Measure(std::string_view(after, 2));
        alike = 1;
        for (char d = '1'; d <= '9' && alike; ++d) {
            before[0] = after[1] = d;
            alike = Measure(std::string_view(before, 2)) == widthBefore &&
                    Measure(std::string_view(after, 2)) == widthAfter;
        }
    }
    return alike == 1;
}

int TextWidths::Of(std::string_view text, bool* digitsFolded)
{
    key_.assign(text);
    bool folded = true;
    bool digits = DigitsAlike();
    for (std::size_t i = 0; i < key_.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!IsDigit(c))
            continue;
        // With alike digits and a neutral colon, "10:45" and "12:59" both become "00:00" and share
        // one measurement. In "é5" the byte before the 5 is above 127, so the 5 stays in the key.
        bool alike = digits && (i == 0 || DigitsAlikeBeside(static_cast<unsigned char>(text[i - 1]))) &&
                     (i + 1 == text.size() || DigitsAlikeBeside(static_cast<unsigned char>(text[i + 1])));
        if (alike)
            key_[i] = '0';
        else
            folded = false;
    }
    // A text without digits reports true as well, as no digit was left unfolded.
    if (digitsFolded)
        *digitsFolded = folded;
    auto found = widths_.find(key_);
    if (found != widths_.end())
        return found->second;
    int width = Measure(text);
    widths_.emplace(key_, width);
    return width;
}
