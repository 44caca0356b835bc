#pragma once
// One argument or result of a control call: a tagged value. Buffers always
// travel with their size, so a control never writes past what the caller
// gave; objects of the caller (files, progress) and out-slots for new memory
// files travel as typed pointers, so they cross only through their virtual
// operations. A value never owns what its pointers point at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

class GQXFile;
class GQXProgress;
class GQXMemoryFile;

namespace platform::control {

// In the order of Value's alternatives.
enum class ValueKind {
    Empty,
    Short,         // 16-bit number
    Long,          // 32-bit number
    Bool,          // a truth value (BOOL)
    Text,          // a text passed in
    ShortRef,      // out: a 16-bit number
    LongRef,       // out: a 32-bit number
    TextRef,       // out: a text (the control replaces it)
    TextBuffer,    // in/out: characters with the buffer's size, NUL included
    ByteBuffer,    // in/out: bytes with the buffer's size
    File,          // the caller's file object (may be null)
    Progress,      // the caller's progress object (may be null)
    MemoryFileOut, // out: receives a new memory file that the caller deletes
};

struct TextBufferArg {
    char* data;
    std::size_t size;
    friend bool operator==(const TextBufferArg&, const TextBufferArg&) = default;
};

struct ByteBufferArg {
    uint8_t* data;
    std::size_t size;
    friend bool operator==(const ByteBufferArg&, const ByteBufferArg&) = default;
};

class Value {
public:
    Value() = default;

    static Value Short(int16_t v) { return Value(Holder(std::in_place_index<1>, v)); }
    static Value Long(int32_t v) { return Value(Holder(std::in_place_index<2>, v)); }
    static Value Bool(bool v) { return Value(Holder(std::in_place_index<3>, v)); }
    static Value Text(std::string v) { return Value(Holder(std::in_place_index<4>, std::move(v))); }
    static Value ShortRef(int16_t* p) { return Value(Holder(std::in_place_index<5>, p)); }
    static Value LongRef(int32_t* p) { return Value(Holder(std::in_place_index<6>, p)); }
    static Value TextRef(std::string* p) { return Value(Holder(std::in_place_index<7>, p)); }
    static Value TextBuffer(char* data, std::size_t size)
    {
        return Value(Holder(std::in_place_index<8>, TextBufferArg{data, size}));
    }
    static Value ByteBuffer(uint8_t* data, std::size_t size)
    {
        return Value(Holder(std::in_place_index<9>, ByteBufferArg{data, size}));
    }
    static Value File(GQXFile* p) { return Value(Holder(std::in_place_index<10>, p)); }
    static Value Progress(GQXProgress* p) { return Value(Holder(std::in_place_index<11>, p)); }
    static Value MemoryFileOut(GQXMemoryFile** p) { return Value(Holder(std::in_place_index<12>, p)); }

    ValueKind Kind() const { return static_cast<ValueKind>(v_.index()); }

    // Each accessor is for its own kind only: check Kind() first (ExpectArguments
    // in dispatch.h does that for a whole call).
    int16_t AsShort() const { return std::get<1>(v_); }
    int32_t AsLong() const { return std::get<2>(v_); }
    bool AsBool() const { return std::get<3>(v_); }
    const std::string& AsText() const { return std::get<4>(v_); }
    int16_t* AsShortRef() const { return std::get<5>(v_); }
    int32_t* AsLongRef() const { return std::get<6>(v_); }
    std::string* AsTextRef() const { return std::get<7>(v_); }
    TextBufferArg AsTextBuffer() const { return std::get<8>(v_); }
    ByteBufferArg AsByteBuffer() const { return std::get<9>(v_); }
    GQXFile* AsFile() const { return std::get<10>(v_); }
    GQXProgress* AsProgress() const { return std::get<11>(v_); }
    GQXMemoryFile** AsMemoryFileOut() const { return std::get<12>(v_); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    using Holder = std::variant<std::monostate, int16_t, int32_t, bool, std::string, int16_t*, int32_t*,
                                std::string*, TextBufferArg, ByteBufferArg, GQXFile*, GQXProgress*, GQXMemoryFile**>;
    explicit Value(Holder v) : v_(std::move(v)) {}
    Holder v_;
};

// A short name of the kind, for messages ("Short", "TextBuffer", ...).
const char* KindName(ValueKind kind);

} // namespace platform::control
