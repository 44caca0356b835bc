#pragma once
// Helpers for a control's Invoke: a table of member names and the checking of
// a call's arguments, so that every control answers bad calls the same way.
#include "control.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace platform::control {

// One name of a member. A member may have several names (a misspelt name
// kept beside the right one, say): give one entry per name.
struct MemberName {
    DispId id;
    std::string_view name;
};

// The id of `name` in the table, ignoring case; kUnknownName when absent.
HResult LookUpName(std::span<const MemberName> table, std::string_view name, DispId& id);

// Checks that `args` are exactly `kinds`: kBadParamCount for another count,
// kTypeMismatch for an argument of another kind, kInvalidArg for a null out
// slot (refs, buffers of nonzero size, memory-file slots). Numbers are
// converted as automation converts them: a Short where a Long is expected is
// widened, a Long where a Short is expected is narrowed when it fits (else
// kOverflow), and a Short or Long where a Bool is expected counts as nonzero.
// Converted arguments are replaced in place, so the accessors of `kinds` apply.
HResult ExpectArguments(std::span<Value> args, std::initializer_list<ValueKind> kinds);

} // namespace platform::control
