#pragma once
// The key with which both programs scramble the settings they must not store
// as clear text (GQString::ScrambleWithKey). It is itself a setting, "Scramble
// Key" in Software\Zentova\Quelvar of the current user, written there with
// the initial value the first time it is needed.
#include "gqstring.h"

// The settings key, or the initial one when the store cannot be used.
GQString SettingsScrambleKey();

// A clear text scrambled with the settings key, as the settings keep it.
GQString ScrambledSetting(const GQString& text);
// The clear text of a value the settings keep scrambled; empty stays empty.
GQString UnscrambledSetting(const GQString& stored);
