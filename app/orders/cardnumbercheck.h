#pragma once
// The payment card check: the card type a number stands for, from its leading
// digits and its length, and its check digit (the Luhn rule). Numbers are
// digits without blanks.

// The name of a card type id; the empty name for an id outside the table.
const char* GetCardTypeName(int id);
// The name of the number's card type, or the empty name when the first rule
// whose prefix matches refuses it (length or check digit) or none matches.
const char* GetCardType(const char* number);
// Whether the number has a card type.
bool ValidateCardNumber(const char* number);
// Whether the last character is the check digit of the others.
bool IsLuhnValid(const char* number);
