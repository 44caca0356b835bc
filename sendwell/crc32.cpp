/*
 * Computes the checksum a byte at a time, each byte choosing one table entry; Compute starts from
 * all ones and inverts the final state.
 */
#include "crc32.h"

namespace {
// Filled while the library loads, before any call can ask for it.
const Crc32 shared;
} // namespace

Crc32::Crc32()
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table_[i] = c;
    }
}

// The state goes in and out uninverted, and a length of 0 leaves it unchanged.
uint32_t Crc32::Continue(uint32_t state, const void* data, std::size_t length) const
{
    auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i)
        state = (state >> 8) ^ table_[(state ^ p[i]) & 0xFF];
    return state;
}

uint32_t Crc32::Compute(const void* data, std::size_t length) const { return ~Continue(0xFFFFFFFFu, data, length); }

const Crc32& Crc32::Shared() { return shared; }
