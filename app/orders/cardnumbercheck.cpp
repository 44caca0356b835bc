/*
 * Names the card type of a number by trying prefix rules in a fixed order. The first rule that
 * matches the leading digits ends the search: it gives its name if the length fits and the Luhn
 * check passes, and the empty name otherwise. ValidateCardNumber relies on that empty name to mean
 * refusal.
 */
#include "cardnumbercheck.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct CardTypeName {
    int id;
    const char* name;
};

constexpr CardTypeName kNames[] = {
    {0, ""}, {1, "American Express"}, {2, "Carte Blanche"}, {3, "Diners' Club"}, {4, "Discovery"},
    {5, "JCB"}, {6, "MasterCard"}, {7, "Optima"}, {8, "Visa"},
};

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool DigitBetween(const std::string& s, std::size_t at, char low, char high)
{
    return s.size() > at && s[at] >= low && s[at] <= high;
}

// The first six characters as a decimal number, up to the first non-digit.
long LeadingNumber(const std::string& s)
{
    long value = 0;
    // A short number stays small: "3528" gives 3528, not 352800, and so misses the six-digit range
    // tested in GetCardType.
    for (std::size_t i = 0; i < s.size() && i < 6 && s[i] >= '0' && s[i] <= '9'; ++i)
        value = value * 10 + (s[i] - '0');
    return value;
}

// Characters counted as UTF-8 characters, not bytes.
std::size_t CharacterCount(const std::string& s)
{
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter
    // counts as one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

const char* GetCardTypeName(int id)
{
    for (const CardTypeName& entry : kNames)
        if (entry.id == id)
            return entry.name;
    return "";
}

const char* GetCardType(const char* text)
{
    // Null is treated as an empty number, which matches no prefix.
    std::string number = text ? text : "";
    std::size_t length = CharacterCount(number);
    // The first rule whose prefix matches decides alone.
    auto decide = [&](bool lengthFits, int id) { return lengthFits && IsLuhnValid(text) ? GetCardTypeName(id) : ""; };
    if (StartsWith(number, "34") || StartsWith(number, "37"))
        return decide(length == 15, 1);
    if (StartsWith(number, "94") || StartsWith(number, "95") || StartsWith(number, "389"))
        return decide(length == 14, 2);
    // The third digit is limited to 1 to 8 after "38", so "380" matches no rule here and "389"
    // belongs to the rule above.
    if (StartsWith(number, "30") || StartsWith(number, "36") || (StartsWith(number, "38") && DigitBetween(number, 2, '1', '8')))
        return decide(length == 14, 3);
    if (StartsWith(number, "6011"))
        return decide(length == 16, 4);
    long six = LeadingNumber(number);
    if (six >= 352800 && six <= 358999)
        return decide(length == 16, 5);
    if (StartsWith(number, "5") && DigitBetween(number, 1, '1', '5'))
        return decide(length == 16, 6);
    if (StartsWith(number, "4"))
        return decide(length == 13 || length == 16, 8);
    return "";
}

bool ValidateCardNumber(const char* number) { return *GetCardType(number) != '\0'; }

bool IsLuhnValid(const char* text)
{
    if (!text)
        return false;
    std::size_t n = std::strlen(text);
    if (n == 0)
        return false;
    int sum = 0;
    bool doubled = true;
    // Starts left of the check digit and moves towards the front, doubling every second digit from
    // the first one visited. A single character skips the loop, so "0" alone passes.
    for (std::size_t i = n - 1; i-- > 0;) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        int digit = c - '0';
        if (doubled) {
            digit *= 2;
            // Adds the two digits of the product: 8 doubled is 16, which counts as 7.
            if (digit >= 10)
                digit = digit / 10 + digit % 10;
        }
        sum += digit;
        doubled = !doubled;
    }
    // For "18" the 1 is doubled to 2, and 10 - 2 gives the check digit 8. The outer remainder
    // turns 10 into 0 when the sum is a multiple of ten.
    char check = char('0' + (10 - sum % 10) % 10);
    return text[n - 1] == check;
}
