#pragma once
// What the text defaults read of the machine: the screen's vertical
// resolution and the user's country code (the international dialling code of
// the locale's territory). Tests install their own answers.
#include <memory>

class TextEnvironment {
public:
    virtual ~TextEnvironment() = default;
    // Dots per inch of the screen; 0 when there is no screen.
    virtual int ScreenDpi() const;
    // The dialling code of the user's territory (81 for Japan); 0 when unknown.
    virtual int CountryCode() const;
};

// The one in use (the machine's unless a test installed another).
const TextEnvironment& CurrentTextEnvironment();
// Installs environment (null: the machine's again); returns the previous one.
std::unique_ptr<TextEnvironment> SetTextEnvironment(std::unique_ptr<TextEnvironment> environment);
