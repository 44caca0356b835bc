#pragma once
// The standard CRC-32 (reflected, polynomial 0xEDB88320, as zlib and Ethernet
// compute it): for the CalculateCRC method and for checking key records.
#include <array>
#include <cstddef>
#include <cstdint>

class Crc32 {
public:
    // Fills the 256-entry table.
    Crc32();
    // The CRC-32 of `length` bytes.
    uint32_t Compute(const void* data, std::size_t length) const;
    // Carries on a CRC over more bytes: Continue(Continue(~0u, a), b) then ~ gives Compute(a + b).
    uint32_t Continue(uint32_t state, const void* data, std::size_t length) const;

    // The table filled when the library was loaded.
    static const Crc32& Shared();

private:
    std::array<uint32_t, 256> table_;
};
