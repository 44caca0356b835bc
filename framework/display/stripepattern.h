#pragma once
// The 8 x 8 diagonal stripe pattern of crawling outlines. One process-wide
// pattern byte (initially 0xF0) moves one pixel at every advance.
#include <cstdint>

// rows[i] holds row i's 8 pixels in its low byte (leftmost pixel in the top
// bit), each row the one above turned right by a bit. advance first turns the
// stored byte right by one bit.
void MakeStripePattern(uint16_t rows[8], bool advance);
// Whether pixel (x, y) of a surface is set in a pattern of rows tiled from (0, 0).
inline bool PatternBit(const uint16_t rows[8], int x, int y) { return (rows[y & 7] >> (7 - (x & 7))) & 1; }
