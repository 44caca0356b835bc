#pragma once
// Builds Exif blocks for the tests in either byte order: chunks (IFDs, maker
// notes, raw blobs) laid out after the 8-byte header in the order added,
// each IFD followed by its out-of-line values. An entry may point at another
// chunk, so pointers, notes and thumbnails get their offsets at build time.
#include "tiff/tifffilestructure.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace exiftest {

struct Field {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> host; // the values in host order
    int chunk = -1;            // value = that chunk's offset (count = its size for UNDEFINED)
    bool rawValue = false;     // value field taken as is (offsets past the block and the like)
    uint32_t value = 0;
};

inline Field Short(uint16_t tag, std::vector<uint16_t> v)
{
    Field f{tag, TiffShort, uint32_t(v.size()), std::vector<uint8_t>(v.size() * 2)};
    std::memcpy(f.host.data(), v.data(), f.host.size());
    return f;
}

inline Field Long(uint16_t tag, std::vector<uint32_t> v, uint16_t type = TiffLong)
{
    Field f{tag, type, uint32_t(v.size()), std::vector<uint8_t>(v.size() * 4)};
    std::memcpy(f.host.data(), v.data(), f.host.size());
    return f;
}

inline Field Rational(uint16_t tag, uint32_t numerator, uint32_t denominator, uint16_t type = TiffRational)
{
    Field f = Long(tag, {numerator, denominator});
    f.type = type;
    f.count = 1;
    return f;
}

// count = the text's length with its zero byte.
inline Field Ascii(uint16_t tag, const std::string& text)
{
    Field f{tag, TiffAscii, uint32_t(text.size() + 1), std::vector<uint8_t>(text.begin(), text.end())};
    f.host.push_back(0);
    return f;
}

inline Field Undefined(uint16_t tag, const std::string& bytes)
{
    return Field{tag, TiffUndefined, uint32_t(bytes.size()), std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

// An entry pointing at chunk (a LONG offset, or UNDEFINED for a maker note).
inline Field PointerTo(uint16_t tag, int chunk, uint16_t type = TiffLong)
{
    Field f{tag, type, 1, {}};
    f.chunk = chunk;
    return f;
}

// An entry whose type, count and value field are given as they are.
inline Field Raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    Field f{tag, type, count, {}};
    f.rawValue = true;
    f.value = value;
    return f;
}

class ExifBlockBuilder {
public:
    explicit ExifBlockBuilder(TiffByteOrder order) : order_(order) {}

    // An IFD (with prefix bytes before it, as in maker notes); its chunk index.
    int Ifd(std::vector<Field> fields, std::string prefix = {})
    {
        chunks_.push_back({std::move(fields), std::move(prefix), {}, -1});
        return int(chunks_.size() - 1);
    }
    int Blob(std::string bytes)
    {
        chunks_.push_back({{}, {}, std::move(bytes), -1, true});
        return int(chunks_.size() - 1);
    }
    void Link(int ifd, int next) { chunks_[ifd].next = next; }
    // The chunk whose offset the header names (the first IFD by default).
    void SetFirst(int chunk) { first_ = chunk; }
    uint32_t OffsetOf(int chunk)
    {
        Layout();
        return offsets_[chunk];
    }

    std::vector<uint8_t> Build()
    {
        Layout();
        out_.clear();
        Put(order_ == TiffIntel ? 0x4949 : 0x4D4D, 2);
        Put(42, 2);
        Put(chunks_.empty() ? 0 : offsets_[first_], 4);
        for (size_t c = 0; c < chunks_.size(); ++c)
            Emit(c);
        return out_;
    }

private:
    struct Chunk {
        std::vector<Field> fields;
        std::string prefix;
        std::string blob;
        int next;
        bool isBlob = false;
    };

    static uint32_t ValueSize(const Field& f) { return f.chunk >= 0 || f.rawValue ? 0 : uint32_t(f.host.size()); }

    uint32_t SizeOf(const Chunk& c) const
    {
        if (c.isBlob)
            return uint32_t(c.blob.size());
        uint32_t size = uint32_t(c.prefix.size()) + 2 + 12 * uint32_t(c.fields.size()) + 4;
        for (const Field& f : c.fields)
            if (ValueSize(f) > 4)
                size += ValueSize(f);
        return size;
    }

    void Layout()
    {
        offsets_.clear();
        uint32_t at = kTiffHeaderSize;
        for (const Chunk& c : chunks_) {
            offsets_.push_back(at);
            at += SizeOf(c);
        }
    }

    void Put(uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out_.push_back(uint8_t(value >> (order_ == TiffIntel ? 8 * i : 8 * (bytes - 1 - i))));
    }

    // Host-order values into file order.
    std::vector<uint8_t> FileOrder(const Field& f) const
    {
        std::vector<uint8_t> bytes = f.host;
        TiffSwapElements(order_, f.type, bytes.data(), f.count);
        return bytes;
    }

    void Emit(size_t index)
    {
        const Chunk& c = chunks_[index];
        if (c.isBlob) {
            out_.insert(out_.end(), c.blob.begin(), c.blob.end());
            return;
        }
        out_.insert(out_.end(), c.prefix.begin(), c.prefix.end());
        uint32_t values = offsets_[index] + uint32_t(c.prefix.size()) + 2 + 12 * uint32_t(c.fields.size()) + 4;
        Put(uint32_t(c.fields.size()), 2);
        std::vector<uint8_t> data;
        for (const Field& f : c.fields) {
            Put(f.tag, 2);
            Put(f.type, 2);
            uint32_t count = f.count;
            if (f.chunk >= 0 && f.type == TiffUndefined)
                count = SizeOf(chunks_[f.chunk]);
            Put(count, 4);
            if (f.rawValue) {
                Put(f.value, 4);
            } else if (f.chunk >= 0) {
                Put(offsets_[f.chunk], 4);
            } else if (ValueSize(f) > 4) {
                Put(values + uint32_t(data.size()), 4);
                std::vector<uint8_t> bytes = FileOrder(f);
                data.insert(data.end(), bytes.begin(), bytes.end());
            } else {
                std::vector<uint8_t> bytes = FileOrder(f);
                bytes.resize(4);
                out_.insert(out_.end(), bytes.begin(), bytes.end());
            }
        }
        Put(c.next >= 0 ? offsets_[c.next] : 0, 4);
        out_.insert(out_.end(), data.begin(), data.end());
    }

    TiffByteOrder order_;
    std::vector<Chunk> chunks_;
    std::vector<uint32_t> offsets_;
    int first_ = 0;
    std::vector<uint8_t> out_;
};

} // namespace exiftest
