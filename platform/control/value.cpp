/*
 * Names a ValueKind by using its number as an index into a table that must keep the enum's order;
 * a number past the end gives "?".
 */
#include "value.h"

namespace platform::control {

const char* KindName(ValueKind kind)
{
    static const char* const names[] = {"Empty",      "Short",      "Long", "Bool",     "Text",
                                        "ShortRef",   "LongRef",    "TextRef", "TextBuffer", "ByteBuffer",
                                        "File",       "Progress",   "MemoryFileOut"};
    auto index = static_cast<std::size_t>(kind);
    return index < std::size(names) ? names[index] : "?";
}

} // namespace platform::control
