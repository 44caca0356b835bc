/*
 * Helps a control's IdOfName and Invoke: one function finds a member's id in a table, the other
 * checks a call's arguments and converts them in place to the kinds the member wants. After kOk
 * the caller can read each argument as the kind it asked for.
 */
#include "dispatch.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace platform::control {

namespace {

// Folds only the letters A to Z, so the result does not depend on the locale.
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// `value` as `want` where automation would convert it, into `out`; the result code.
HResult Convert(const Value& value, ValueKind want, Value& out)
{
    // Overwritten even when the conversion is then refused, so pass a scratch value.
    out = value;
    ValueKind have = value.Kind();
    if (have == want) {
        switch (have) {
        case ValueKind::ShortRef:
            return value.AsShortRef() ? kOk : kInvalidArg;
        case ValueKind::LongRef:
            return value.AsLongRef() ? kOk : kInvalidArg;
        case ValueKind::TextRef:
            return value.AsTextRef() ? kOk : kInvalidArg;
        case ValueKind::MemoryFileOut:
            return value.AsMemoryFileOut() ? kOk : kInvalidArg;
        case ValueKind::TextBuffer:
            // A null buffer is accepted only with size 0.
            return value.AsTextBuffer().data || value.AsTextBuffer().size == 0 ? kOk : kInvalidArg;
        case ValueKind::ByteBuffer:
            return value.AsByteBuffer().data || value.AsByteBuffer().size == 0 ? kOk : kInvalidArg;
        default:
            return kOk;
        }
    }
    if (want == ValueKind::Long && have == ValueKind::Short) {
        out = Value::Long(value.AsShort());
        return kOk;
    }
    if (want == ValueKind::Short && have == ValueKind::Long) {
        int32_t v = value.AsLong();
        // 32767 passes, while 40000 answers kOverflow instead of wrapping to a negative number.
        if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
            return kOverflow;
        out = Value::Short(static_cast<int16_t>(v));
        return kOk;
    }
    if (want == ValueKind::Bool && (have == ValueKind::Short || have == ValueKind::Long)) {
        out = Value::Bool(have == ValueKind::Short ? value.AsShort() != 0 : value.AsLong() != 0);
        return kOk;
    }
    return kTypeMismatch;
}

} // namespace

// The first match in table order wins; id is left alone when there is none.
HResult LookUpName(std::span<const MemberName> table, std::string_view name, DispId& id)
{
    for (const MemberName& member : table) {
        if (SameIgnoringCase(member.name, name)) {
            id = member.id;
            return kOk;
        }
    }
    return kUnknownName;
}

// For two Short parameters, the Long arguments 5 and 40000 answer kOverflow, and the 5 stays a
// Long as well.
HResult ExpectArguments(std::span<Value> args, std::initializer_list<ValueKind> kinds)
{
    if (args.size() != kinds.size())
        return kBadParamCount;
    // Converted apart first: a refused call leaves the caller's arguments as they were.
    std::vector<Value> converted(args.size());
    std::size_t i = 0;
    for (ValueKind want : kinds) {
        if (HResult r = Convert(args[i], want, converted[i]); r != kOk)
            return r;
        ++i;
    }
    // The span refers to the caller's own values, so this replaces them with the converted ones.
    std::move(converted.begin(), converted.end(), args.begin());
    return kOk;
}

} // namespace platform::control
