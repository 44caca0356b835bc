#pragma once
// The key record that deciphers the service's authorisation replies. It is a
// secret shared with the service, so it lives in the control's settings
// ("Authorization Key" under HKCU\Software\Zentova\Sendwell, binary) rather
// than in the code; the value the service was built with is written there
// when the setting is absent.
#include <cstdint>
#include <vector>

inline constexpr const char* kSendwellKey = "Software\\Zentova\\Sendwell";
inline constexpr const char* kAuthKeyValue = "Authorization Key";

// The record from the settings, written with its initial value first when
// missing; empty when the store cannot be read.
std::vector<uint8_t> AuthKeyRecord();
