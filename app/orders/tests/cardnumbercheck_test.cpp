/*
 * Checks how prefix, length and Luhn check digit together decide a card's type. The table's
 * numbers are digit patterns whose last digit one helper corrects and the other then spoils, so
 * one Visa entry fails by its check digit alone. An empty type means the number is refused, and
 * the validation call must agree with that for every entry.
 */
#include "cardnumbercheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The number with its last digit replaced by the right check digit.
std::string WithCheckDigit(std::string number)
{
    // The last digit counts undoubled in a Luhn sum, so exactly one of the ten digits brings it to
    // a multiple of ten: 4111111111111110 becomes 4111111111111111.
    for (char d = '0'; d <= '9'; ++d) {
        number.back() = d;
        if (IsLuhnValid(number.c_str()))
            return number;
    }
    return number;
}

std::string WithWrongDigit(std::string number)
{
    number = WithCheckDigit(number);
    // Wrapping 9 to 0 keeps the character a digit; as only one check digit is right, its neighbour
    // must be wrong.
    number.back() = number.back() == '9' ? '0' : char(number.back() + 1);
    return number;
}

struct Case {
    std::string number;
    const char* type;
};

TEST(CardNumberCheck, TypesFromPrefixLengthAndCheckDigit)
{
    const Case cases[] = {
        {WithCheckDigit("4111111111111110"), "Visa"},
        {WithWrongDigit("4111111111111110"), ""},
        {WithCheckDigit("4222222222220"), "Visa"},
        {WithCheckDigit("42222222222220"), ""},
        {WithCheckDigit("378282246310000"), "American Express"},
        // Rule 1 decides on the prefix and fails on the length: no later rule is tried.
        {WithCheckDigit("3782822463100000"), ""},
        {WithCheckDigit("5105105105105100"), "MasterCard"},
        {WithCheckDigit("5555555555554440"), "MasterCard"},
        {WithCheckDigit("5605105105105100"), ""},
        {WithCheckDigit("6011111111111110"), "Discovery"},
        {WithCheckDigit("3528000000000000"), "JCB"},
        {WithCheckDigit("3589990000000000"), "JCB"},
        {WithCheckDigit("30569309025900"), "Diners' Club"},
        {WithCheckDigit("38100000000000"), "Diners' Club"},
        {WithCheckDigit("38900000000000"), "Carte Blanche"},
        {WithCheckDigit("94000000000000"), "Carte Blanche"},
        {"4111 1111 1111 1111", ""},
        {"4111-1111-1111-1111", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetCardType(c.number.c_str()), c.type) << c.number;
        EXPECT_EQ(ValidateCardNumber(c.number.c_str()), *c.type != '\0') << c.number;
    }
}

TEST(CardNumberCheck, LuhnAndNames)
{
    EXPECT_TRUE(IsLuhnValid("79927398713"));
    EXPECT_FALSE(IsLuhnValid("79927398710"));
    // A letter among the digits fails the whole number.
    EXPECT_FALSE(IsLuhnValid("7992739a713"));
    EXPECT_STREQ(GetCardTypeName(7), "Optima");
    EXPECT_STREQ(GetCardTypeName(0), "");
    EXPECT_STREQ(GetCardTypeName(9), "");
}

} // namespace
