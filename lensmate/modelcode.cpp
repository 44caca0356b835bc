/*
 * Turns a camera type text into a model code, trying an exact match first, then digit rules for
 * one family, then prefixes.
 */
#include "modelcode.h"

#include "platform/camkit/cameratypes.h"

#include <string_view>

namespace lensmate {

using namespace platform::camkit;

int ModelCodeForType(const char* type, int current)
{
    if (!type)
        return current;
    std::string_view t(type);
    for (const ExactCameraType& e : kExactCameraTypes)
        if (t == e.type)
            return e.model;
    // Three characters at least, so t.size() - 2 is a valid index.
    if (t.size() >= 3 && t.substr(0, kCameraTypeFamily.size()) == kCameraTypeFamily) {
        char last = t.back(), before = t[t.size() - 2];
        // "DC35" gives 3, "DC45" gives 4.
        if (last == '5')
            return before < '4' ? 3 : 4;
        if (before == '2' && last == ' ')
            return 2;
    }
    for (std::string_view prefix : kModel5TypePrefixes)
        if (t.substr(0, prefix.size()) == prefix)
            return 5;
    if (t.substr(0, kModel12TypePrefix.size()) == kModel12TypePrefix)
        return 12;
    return current;
}

} // namespace lensmate
