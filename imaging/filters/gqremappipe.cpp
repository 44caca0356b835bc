/*
 * Looks each byte up in the pipe's own table; a non-null table must supply all 256 entries.
 */
#include "gqremappipe.h"

#include <cstring>

GQRemapPipe::GQRemapPipe(const uint8_t* table)
{
    if (table)
        std::memcpy(table_, table, sizeof table_);
    else
        for (int i = 0; i < 256; ++i)
            table_[i] = uint8_t(i);
}

void GQRemapPipe::RemapRow(uint8_t* dst, const uint8_t* src, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = table_[src[i]];
}
