/*
 * Builds the rows from one shared byte that persists between calls: the first advance turns 0xF0
 * into 0x78 for row 0, and row 1 is 0x3C.
 */
#include "stripepattern.h"

namespace {
uint16_t patternState = 0x00F0;

uint8_t RotateRight(uint8_t b) { return uint8_t(b >> 1 | b << 7); }
} // namespace

void MakeStripePattern(uint16_t rows[8], bool advance)
{
    uint8_t byte = uint8_t(patternState);
    if (advance) {
        byte = RotateRight(byte);
        patternState = byte;
    }
    for (int i = 0; i < 8; ++i, byte = RotateRight(byte))
        rows[i] = byte;
}
