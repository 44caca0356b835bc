#pragma once
// The widths of many texts in one font, for sizing a column to its widest
// entry. Shaping a text is what costs, so each text is measured once, and
// texts that differ only in their digits are measured once as long as the
// font sets every digit alike: same advance, and the same beside each
// neighbour that occurs (checked pair by pair as neighbours come).
#include <QFontMetrics>

#include <string>
#include <string_view>
#include <unordered_map>

class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    // The width of a UTF-8 text. digitsFolded, when given, tells whether
    // every digit of the text was taken as any digit: then every text that
    // differs from it only in those digits has this width too.
    int Of(std::string_view text, bool* digitsFolded = nullptr);

private:
    int Measure(std::string_view text) const;
    bool DigitsAlike();
    bool DigitsAlikeBeside(unsigned char neighbour);

    QFontMetrics metrics_;
    std::unordered_map<std::string, int> widths_; // by the text, folded digits as '0'
    int digitsAlike_ = -1;                        // not checked yet
    signed char besideAlike_[128];                // by ASCII neighbour; -1 not checked yet
    std::string key_;                             // reused
};
