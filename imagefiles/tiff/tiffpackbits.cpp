/*
 * Expands PackBits runs until bytesPerRow * rows bytes are filled and returns that size; a run may
 * cross from one row into the next, but one that passes the total, or a stream that ends early,
 * gives -1.
 */
#include "tiffbytestream.h"
#include "tiffcodecs.h"

#include <cstring>

int32_t TiffPackBitsDecode(TiffByteStream& stream, uint8_t* destination, uint32_t bytesPerRow, uint32_t rows)
{
    uint64_t total64 = static_cast<uint64_t>(bytesPerRow) * rows;
    if (total64 > INT32_MAX)
        return -1;
    uint32_t total = static_cast<uint32_t>(total64);
    uint32_t at = 0;
    while (at < total) {
        int control = stream.GetByte();
        if (control < 0)
            return -1;
        int8_t c = static_cast<int8_t>(control);
        if (c == -128)
            continue;
        if (c < 0) {
            // A negative control byte repeats the byte after it: 0xFE is -2 and gives a run of 3.
            // Subtracting from 1u keeps the result unsigned.
            uint32_t run = 1u - c;
            int value = stream.GetByte();
            if (value < 0 || run > total - at)
                return -1;
            std::memset(destination + at, value, run);
            at += run;
        } else {
            uint32_t run = static_cast<uint32_t>(c) + 1;
            if (run > total - at)
                return -1;
            if (run <= 8) {
                for (uint32_t i = 0; i < run; ++i) {
                    int value = stream.GetByte();
                    if (value < 0)
                        return -1;
                    destination[at++] = static_cast<uint8_t>(value);
                }
            } else {
                if (stream.Read(destination + at, run) != 0)
                    return -1;
                at += run;
            }
        }
    }
    return static_cast<int32_t>(total);
}
