#pragma once
// One piece of picture metadata (a TIFF, Exif or maker-note tag, or a value
// of the camera text segment) with its TIFF field type, held inline when it
// is one small number and in an owned buffer otherwise. Properties live in a
// GQXPropertySet, linked in the order they were added: each owns the next.
#include <cstdint>
#include <memory>

class GQXPropertySet;

// (group << 16) | tag; the group is the low word of the defining format's type code.
using PropertyId = uint32_t;

enum PropertyType : uint16_t {
    PropertyByte = 1,
    PropertyAscii = 2,
    PropertyShort = 3,
    PropertyLong = 4,
    PropertyRational = 5,
    PropertySByte = 6,
    PropertyUndefined = 7,
    PropertySShort = 8,
    PropertySLong = 9,
    PropertySRational = 10,
    PropertyFloat = 11,
    PropertyDouble = 12,
};

// Bytes of one element of a field type; 0 outside 1..12.
uint32_t PropertyElementSize(uint16_t type);

class GQXProperty {
public:
    // How the value is held.
    enum StorageKind : int16_t { kNoStorage = 0, kInlineByte = 1, kInlineShort = 2, kInlineLong = 4, kBuffer = 5 };
    // Results of the setters and getters.
    static constexpr int kOk = 0, kWrongKind = 1, kNoMemory = 3;

    GQXProperty() = default;
    // An unlinked copy with its own buffer.
    GQXProperty(const GQXProperty& other);
    GQXProperty& operator=(const GQXProperty&) = delete;
    ~GQXProperty() { Clear(); }

    // Clears the value, then takes id, type and count and picks the storage kind.
    void Init(PropertyId id, uint16_t type, uint32_t count);
    PropertyId GetId() const { return id_; }
    uint16_t GetType() const { return type_; }
    uint32_t GetCount() const { return count_; }
    uint32_t GetElementSize() const { return PropertyElementSize(type_); }
    // Element size x count, without overflow (0 when it would pass 4 GB).
    uint32_t GetByteSize() const;
    int16_t GetStorageKind() const { return kind_; }
    bool HasValue() const { return hasValue_; }

    int SetByte(uint8_t value);
    int SetShort(uint16_t value);
    int SetLong(uint32_t value);
    // Copies GetByteSize() bytes and adds a NUL byte.
    int SetBuffer(const void* bytes);
    // The setter of the storage kind: value points at one element of an
    // inline kind or at all the bytes. kWrongKind without storage.
    int SetFromBytes(const void* value);
    int GetByte(uint8_t& out) const;
    int GetShort(uint16_t& out) const;
    int GetLong(uint32_t& out) const;
    // The buffer itself, not a copy.
    int GetBuffer(const uint8_t*& out) const;
    // A value of count 1 held inline, zero-extended.
    int GetUnsigned(uint32_t& out) const;
    // A number of count 1; 1 for texts, undefined bytes and a zero denominator.
    int GetDouble(double& out) const;

    GQXProperty* GetNext() const { return next_.get(); }
    GQXProperty* GetPrevious() const { return previous_; }
    GQXPropertySet* GetOwner() const { return owner_; }
    // Frees the value; id, type, count and kind stay.
    void Clear();

    // Where the value's bytes lay in the file it was read from (0, 0: not recorded).
    void GetStoredLocation(uint32_t& offset, uint32_t& length) const
    {
        offset = storedOffset_;
        length = storedLength_;
    }
    void SetStoredLocation(uint32_t offset, uint32_t length)
    {
        storedOffset_ = offset;
        storedLength_ = length;
    }

private:
    int SetInline(StorageKind kind);

    GQXProperty* previous_ = nullptr;
    std::unique_ptr<GQXProperty> next_;
    GQXPropertySet* owner_ = nullptr;
    PropertyId id_ = 0;
    uint16_t type_ = 0;
    uint32_t count_ = 0;
    uint8_t byte_ = 0;
    uint16_t short_ = 0;
    uint32_t long_ = 0;
    std::unique_ptr<uint8_t[]> buffer_; // the value of a kBuffer property, one zero byte past its end
    int16_t kind_ = kNoStorage;
    bool hasValue_ = false;
    uint32_t storedOffset_ = 0;
    uint32_t storedLength_ = 0;

    friend class GQXPropertySet;
};
