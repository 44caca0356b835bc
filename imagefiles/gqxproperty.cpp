/*
 * Keeps one typed value either in an inline field of 1, 2 or 4 bytes or in an owned buffer with a
 * zero byte past its end. Init has to come first: it derives the storage kind from type and count,
 * and the setters and getters refuse a value of another kind. Setters drop the old value before
 * they store the new one, so a failed set leaves the property without a value. SetFromBytes picks
 * the setter by the kind, while GetUnsigned and GetDouble turn a single value into a plain number.
 */
#include "gqxproperty.h"

#include <cstring>
#include <new>

uint32_t PropertyElementSize(uint16_t type)
{
    static const uint8_t sizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type <= 12 ? sizes[type] : 0;
}

GQXProperty::GQXProperty(const GQXProperty& other)
    : id_(other.id_), type_(other.type_), count_(other.count_), byte_(other.byte_), short_(other.short_),
      long_(other.long_), kind_(other.kind_), hasValue_(other.hasValue_), storedOffset_(other.storedOffset_),
      storedLength_(other.storedLength_)
{
    // The buffer is copied with its closing zero, hence size + 1. Without memory the copy keeps
    // id, type and count but reports no value.
    if (other.hasValue_ && other.kind_ == kBuffer && other.buffer_) {
        uint32_t size = other.GetByteSize();
        buffer_.reset(new (std::nothrow) uint8_t[size + 1]);
        if (buffer_)
            std::memcpy(buffer_.get(), other.buffer_.get(), size + 1);
        else
            hasValue_ = false;
    }
}

uint32_t GQXProperty::GetByteSize() const
{
    // 0x20000001 rationals of 8 bytes make 0x100000008, which 32 bits would wrap to 8; here it
    // gives 0. 0xFFFFFFFF is turned into 0 as well, so that size + 1 cannot wrap.
    uint64_t size = uint64_t(GetElementSize()) * count_;
    return size >= 0xFFFFFFFFu ? 0 : uint32_t(size);
}

void GQXProperty::Init(PropertyId id, uint16_t type, uint32_t count)
{
    Clear();
    id_ = id;
    type_ = type;
    count_ = count;
    uint32_t size = GetByteSize();
    // The inline kinds are numbered by their byte size, which the cast relies on. One SHORT goes
    // inline; two SHORTs are also 4 bytes but need the buffer, as count is not 1. ASCII takes the
    // buffer even for one character and so gets its closing zero.
    if (size == 0)
        kind_ = kNoStorage;
    else if (count == 1 && type != PropertyAscii && (size == 1 || size == 2 || size == 4))
        kind_ = static_cast<int16_t>(size);
    else
        kind_ = kBuffer;
}

void GQXProperty::Clear()
{
    buffer_.reset();
    hasValue_ = false;
}

int GQXProperty::SetInline(StorageKind kind)
{
    Clear();
    if (kind_ != kind)
        return kWrongKind;
    hasValue_ = true;
    return kOk;
}

int GQXProperty::SetByte(uint8_t value)
{
    int result = SetInline(kInlineByte);
    if (result == kOk)
        byte_ = value;
    return result;
}

int GQXProperty::SetShort(uint16_t value)
{
    int result = SetInline(kInlineShort);
    if (result == kOk)
        short_ = value;
    return result;
}

int GQXProperty::SetLong(uint32_t value)
{
    int result = SetInline(kInlineLong);
    if (result == kOk)
        long_ = value;
    return result;
}

int GQXProperty::SetBuffer(const void* bytes)
{
    Clear();
    if (kind_ != kBuffer)
        return kWrongKind;
    uint32_t size = GetByteSize();
    if (size == 0)
        return kOk;
    buffer_.reset(new (std::nothrow) uint8_t[size + 1]);
    if (!buffer_)
        return kNoMemory;
    std::memcpy(buffer_.get(), bytes, size);
    buffer_[size] = 0;
    hasValue_ = true;
    return kOk;
}

int GQXProperty::SetFromBytes(const void* value)
{
    switch (kind_) {
    case kInlineByte:
        return SetByte(*static_cast<const uint8_t*>(value));
    case kInlineShort: {
        uint16_t v;
        // Copied bytewise because value may point at an address that is not aligned for a 16-bit
        // read.
        std::memcpy(&v, value, 2);
        return SetShort(v);
    }
    case kInlineLong: {
        uint32_t v;
        std::memcpy(&v, value, 4);
        return SetLong(v);
    }
    case kBuffer:
        return SetBuffer(value);
    default:
        return kWrongKind;
    }
}

int GQXProperty::GetByte(uint8_t& out) const
{
    if (!hasValue_ || kind_ != kInlineByte)
        return kWrongKind;
    out = byte_;
    return kOk;
}

int GQXProperty::GetShort(uint16_t& out) const
{
    if (!hasValue_ || kind_ != kInlineShort)
        return kWrongKind;
    out = short_;
    return kOk;
}

int GQXProperty::GetLong(uint32_t& out) const
{
    if (!hasValue_ || kind_ != kInlineLong)
        return kWrongKind;
    out = long_;
    return kOk;
}

int GQXProperty::GetBuffer(const uint8_t*& out) const
{
    if (!hasValue_ || kind_ != kBuffer)
        return kWrongKind;
    out = buffer_.get();
    return kOk;
}

// Signed types come out as their raw bits: an SBYTE of -1 gives 255.
int GQXProperty::GetUnsigned(uint32_t& out) const
{
    if (!hasValue_ || count_ != 1)
        return kWrongKind;
    switch (kind_) {
    case kInlineByte:
        out = byte_;
        return kOk;
    case kInlineShort:
        out = short_;
        return kOk;
    case kInlineLong:
        out = long_;
        return kOk;
    default:
        return kWrongKind;
    }
}

namespace {

uint32_t Word32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

int GQXProperty::GetDouble(double& out) const
{
    // With these types ruled out, SRATIONAL is the one left for the default case below.
    if (!hasValue_ || count_ != 1 || type_ == PropertyAscii || type_ == PropertyUndefined || type_ < 1 || type_ > 12)
        return kWrongKind;
    switch (type_) {
    case PropertyByte:
        out = byte_;
        return kOk;
    case PropertySByte:
        out = int8_t(byte_);
        return kOk;
    case PropertyShort:
        out = short_;
        return kOk;
    case PropertySShort:
        out = int16_t(short_);
        return kOk;
    case PropertyLong:
        out = long_;
        return kOk;
    case PropertySLong:
        out = int32_t(long_);
        return kOk;
    case PropertyFloat: {
        float f;
        // long_ holds the bits of the float, not a converted integer.
        std::memcpy(&f, &long_, 4);
        out = f;
        return kOk;
    }
    case PropertyDouble:
        // Eight bytes are no inline size, so doubles and rationals lie in the buffer.
        std::memcpy(&out, buffer_.get(), 8);
        return kOk;
    case PropertyRational: {
        uint32_t num = Word32(buffer_.get()), den = Word32(buffer_.get() + 4);
        if (den == 0)
            return kWrongKind;
        out = double(num) / double(den);
        return kOk;
    }
    default: { // SRATIONAL
        // Both halves are signed here: -1 over 2 gives -0.5, where the unsigned reading would give
        // 2147483647.5.
        int32_t num = int32_t(Word32(buffer_.get())), den = int32_t(Word32(buffer_.get() + 4));
        if (den == 0)
            return kWrongKind;
        out = double(num) / double(den);
        return kOk;
    }
    }
}
