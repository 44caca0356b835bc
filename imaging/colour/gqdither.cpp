/*
 * Supplies the do-nothing base ditherer, the bridge from the in-place call to the colour
 * ditherers, and the shared diffusion state. The base Init returns 0, so a ditherer that needs no
 * setup must still override it.
 */
#include "gqdither.h"

#include <array>

int GQDither::Init(int, const uint8_t*, const GQColour*) { return 0; }

void GQDither::DitherRows(uint8_t*, int, int32_t, int, int) {}

void GQDither::End() {}

void GQDitherColour::DitherRows(uint8_t* row, int width, int32_t stride, int y, int rowCount)
{
    // Passing width as the output stride packs the index rows together at the start of the buffer.
    DitherColourRows(row, width, width, stride, y, rowCount);
}

namespace {
constexpr int RandomTableSize = 257;

constexpr std::array<uint8_t, RandomTableSize> MakeRandomTable()
{
    std::array<uint8_t, RandomTableSize> t{0, 143, 49, 206, 149, 122, 89, 228, 209, 190, 44, 219, 181, 130, 77, 3};
    uint32_t seed = 0x2545F491;
    for (int i = 16; i < RandomTableSize; ++i) {
        seed = seed * 1103515245u + 12345u;
        t[i] = uint8_t(seed >> 16);
    }
    return t;
}
constexpr std::array<uint8_t, RandomTableSize> randomTable = MakeRandomTable();

uint16_t directionToggle = 0;
int randomPosition = 0;
} // namespace

namespace ditherstate {
bool FlipDirection()
{
    bool was = directionToggle != 0;
    directionToggle = uint16_t(~directionToggle);
    return was;
}

uint16_t DrawRandom()
{
    // Each draw takes two bytes. As the table length is odd, the second pass pairs them
    // differently, and the sequence repeats only after 257 draws.
    int next = randomPosition + 1 == RandomTableSize ? 0 : randomPosition + 1;
    uint16_t value = uint16_t((randomTable[randomPosition] << 8) | randomTable[next]);
    randomPosition = next + 1 == RandomTableSize ? 0 : next + 1;
    return value;
}

void Reset()
{
    directionToggle = 0;
    randomPosition = 0;
}
} // namespace ditherstate
