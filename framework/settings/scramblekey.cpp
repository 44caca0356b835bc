/*
 * Scrambles and unscrambles setting texts with one key kept in the product's settings key. The
 * first use stores the built-in key, and later calls read it back, so both directions agree.
 */
#include "scramblekey.h"

#include "gqxprofile.h"

namespace {
// 15 bytes, some of them control characters, none of them NUL.
constexpr char kInitialKey[] = "\x07Zq\x13L9\x1et\x02Rw\x0e"
                               "8j\x15";
// The size counts the terminator. The literal is split because a hex escape would otherwise take
// in the following 8.
static_assert(sizeof kInitialKey == 16);
constexpr char kValueName[] = "Scramble Key";
} // namespace

GQString SettingsScrambleKey()
{
    GQXProfile profile("Software", "Zentova", "Quelvar", nullptr, nullptr);
    GQString key = profile.GetBinaryString(kValueName, "");
    if (!key.IsEmpty())
        return key;
    // The result is ignored: if storing fails, the built-in key is still used.
    profile.SetBinaryString(kValueName, kInitialKey);
    return GQString(kInitialKey);
}

GQString ScrambledSetting(const GQString& text)
{
    GQString stored = text;
    // Empty text stays empty and needs no key look-up.
    if (!stored.IsEmpty())
        stored.ScrambleWithKey(SettingsScrambleKey().CStr());
    return stored;
}

GQString UnscrambledSetting(const GQString& stored)
{
    GQString text = stored;
    if (!text.IsEmpty())
        text.UnscrambleWithKey(SettingsScrambleKey().CStr());
    return text;
}
