#pragma once
// The bytes of one Exif block, read by offset from its TIFF header. Every
// read is bounded by the block, so a count or offset from the file can
// never reach past it.
#include <cstdint>
#include <vector>

class GQXFile;

class ExifSource {
public:
    explicit ExifSource(uint32_t size) : size_(size) {}
    virtual ~ExifSource() = default;
    uint32_t Size() const { return size_; }
    // True when [offset, offset + n) lies in the block.
    bool Holds(uint64_t offset, uint64_t n) const { return offset <= size_ && n <= size_ - offset; }
    // False when the bytes pass the block or cannot be read.
    virtual bool Read(uint32_t offset, void* out, uint32_t n) = 0;

private:
    uint32_t size_;
};

// A block held in memory.
class ExifMemorySource : public ExifSource {
public:
    ExifMemorySource(const uint8_t* bytes, uint32_t size) : ExifSource(size), bytes_(bytes) {}
    bool Read(uint32_t offset, void* out, uint32_t n) override;

private:
    const uint8_t* bytes_;
};

// A file read through its file object, from position 0 to its end, in
// windows so that a walk over entries costs a few reads.
class ExifFileSource : public ExifSource {
public:
    explicit ExifFileSource(GQXFile& file);
    bool Read(uint32_t offset, void* out, uint32_t n) override;

private:
    static constexpr uint32_t kWindow = 16384;
    GQXFile& file_;
    std::vector<uint8_t> window_;
    uint32_t windowStart_ = 0;
};
