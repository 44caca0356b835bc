#pragma once
// An Exif block being written: its bytes are collected in memory, addressed
// by absolute file position (the block starts at the base position), and
// handed to the file in one write when the block is complete. Numbers are
// written in Intel order, as every block we write is.
#include <cstdint>
#include <vector>

class ExifSink {
public:
    explicit ExifSink(uint32_t base) : base_(base) {}

    uint32_t Base() const { return base_; }
    // Absolute file position, and the offset from the base.
    uint32_t Position() const { return base_ + at_; }
    uint32_t Offset() const { return at_; }
    uint32_t End() const { return base_ + uint32_t(bytes_.size()); }
    // Moves to an absolute position inside what was written (or its end).
    bool SeekTo(uint32_t position);
    void SeekToEnd() { at_ = uint32_t(bytes_.size()); }

    void Write(const void* data, uint32_t n);
    void U16(uint16_t value);
    void U32(uint32_t value);
    // Fills up to position when below it; the larger of the two positions.
    uint32_t PadTo(uint32_t position, uint8_t fill);
    // Puts 32-bit value at an absolute position, keeping the current one.
    bool PatchU32(uint32_t position, uint32_t value);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    uint32_t base_;
    uint32_t at_ = 0;
    std::vector<uint8_t> bytes_;
};
