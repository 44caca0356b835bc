#include "modelcode.h"

#include <cstring>
#include <string_view>

namespace lensmate {

namespace {
// The six models that report one exact type text.
struct Exact {
    const char* type;
    int code;
};
constexpr Exact kExact[] = {{"KD60", 6}, {"KD70", 7}, {"KD80", 8}, {"KD90", 9}, {"KDA0", 10}, {"KDB0", 11}};

// The family whose type texts end in a digit that tells the model apart.
constexpr std::string_view kFamily = "DC";
// Two prefixes of model 5, and the prefix of model 12.
constexpr std::string_view kModel5Prefixes[] = {"VPC", "SXC"};
constexpr std::string_view kModel12Prefix = "PX-";
} // namespace

int ModelCodeForType(const char* type, int current)
{
    if (!type)
        return current;
    std::string_view t(type);
    for (const Exact& e : kExact)
        if (t == e.type)
            return e.code;
    if (t.size() >= 3 && t.substr(0, 2) == kFamily) {
        char last = t.back(), before = t[t.size() - 2];
        if (last == '5')
            return before < '4' ? 3 : 4;
        if (before == '2' && last == ' ')
            return 2;
    }
    for (std::string_view prefix : kModel5Prefixes)
        if (t.substr(0, prefix.size()) == prefix)
            return 5;
    if (t.substr(0, kModel12Prefix.size()) == kModel12Prefix)
        return 12;
    return current;
}

const char* TypeForModelCode(int code)
{
    switch (code) {
    case 2: return "DC2 ";
    case 3: return "DC25";
    case 4: return "DC45";
    case 5: return "VPC-X1";
    case 12: return "PX-100";
    default:
        for (const Exact& e : kExact)
            if (e.code == code)
                return e.type;
        return "";
    }
}

} // namespace lensmate
