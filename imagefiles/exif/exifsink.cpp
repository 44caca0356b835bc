/*
 * Keeps a byte buffer and a cursor: each write lands at the cursor, replaces what is there and
 * grows the buffer past its end, so a field written early can be patched once later offsets are
 * known.
 */
#include "exifsink.h"

#include <cstring>

bool ExifSink::SeekTo(uint32_t position)
{
    if (position < base_ || position - base_ > bytes_.size())
        return false;
    at_ = position - base_;
    return true;
}

void ExifSink::Write(const void* data, uint32_t n)
{
    // Only the part past the end grows the buffer: 4 bytes written at 6 of 8 replace two and add
    // two.
    if (at_ + size_t(n) > bytes_.size())
        bytes_.resize(at_ + size_t(n));
    if (n)
        std::memcpy(bytes_.data() + at_, data, n);
    at_ += n;
}

void ExifSink::U16(uint16_t value)
{
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    Write(b, 2);
}

void ExifSink::U32(uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Write(b, 4);
}

uint32_t ExifSink::PadTo(uint32_t position, uint8_t fill)
{
    if (Position() < position) {
        std::vector<uint8_t> gap(position - Position(), fill);
        Write(gap.data(), uint32_t(gap.size()));
    }
    return Position();
}

bool ExifSink::PatchU32(uint32_t position, uint32_t value)
{
    uint32_t saved = Position();
    if (!SeekTo(position) || position + 4 > End())
        return false;
    U32(value);
    return SeekTo(saved);
}
