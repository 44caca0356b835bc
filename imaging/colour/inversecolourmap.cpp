// Nearest-colour maps over a 5-bit-per-channel colour cube.
#include "gqpalette.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <cstdint>

namespace {
// Squared distances along one channel from a colour value to every cell
// centre (8·c + 4 for 5 bits).
void ChannelDistances(uint32_t* out, int cells, int shift, int value)
{
    int half = (1 << shift) / 2;
    for (int c = 0; c < cells; ++c) {
        // At 5 bits the shift is 3 and half is 4: for value 255, cell 31 has centre 252 and
        // distance 9, cell 0 has centre 4 and distance 63001.
        int d = value - ((c << shift) + half);
        out[c] = static_cast<uint32_t>(d * d);
    }
}
} // namespace

// Keeps the smallest distance so far for each cell beside the map, at four bytes per cell (128 KB
// at 5 bits). Summing per-channel tables spares the inner loop its multiplications.
void BuildInverseColourMap(uint8_t* map, int bits, const GQColour* colours, int count)
{
    const int cells = 1 << bits;
    const int total = cells * cells * cells;
    auto* best = static_cast<uint32_t*>(platform::Allocate(sizeof(uint32_t) * total));
    if (!best) {
        // Without memory for the distances the exhaustive form fills the map; there the higher
        // index wins a tie, so equally near colours can map differently.
        BuildInverseColourMapExhaustive(map, bits, colours, count);
        return;
    }
    // The first colour beats this start value everywhere, so each cell has a real index as soon as
    // count is above 0.
    std::fill(best, best + total, UINT32_MAX);
    std::fill(map, map + total, 0); // a palette without colours maps everything to 0
    const int shift = 8 - bits;
    uint32_t dr[256], dg[256], db[256];
    // An index has to fit the map's uint8_t cell.
    count = std::min(count, 256);
    // Colour by colour, every cell that this colour is strictly nearer to
    // takes it: ties keep the lower index.
    for (int i = 0; i < count; ++i) {
        ChannelDistances(dr, cells, shift, colours[i].red);
        ChannelDistances(dg, cells, shift, colours[i].green);
        ChannelDistances(db, cells, shift, colours[i].blue);
        for (int r = 0; r < cells; ++r) {
            for (int g = 0; g < cells; ++g) {
                uint32_t drg = dr[r] + dg[g];
                // Red is the most significant part, then green, then blue: at 5 bits r * 1024 + g
                // * 32 + b, the same layout InverseMapCell computes.
                int base = (r * cells + g) * cells;
                uint32_t* row = best + base;
                uint8_t* out = map + base;
                for (int b = 0; b < cells; ++b) {
                    uint32_t d = drg + db[b];
                    if (d < row[b]) {
                        row[b] = d;
                        out[b] = static_cast<uint8_t>(i);
                    }
                }
            }
        }
    }
    platform::Release(best);
}

void BuildInverseColourMapExhaustive(uint8_t* map, int bits, const GQColour* colours, int count)
{
    const int cells = 1 << bits;
    const int shift = 8 - bits;
    const int half = (1 << shift) / 2;
    count = std::min(count, 256);
    int cell = 0;
    for (int r = 0; r < cells; ++r)
        for (int g = 0; g < cells; ++g)
            for (int b = 0; b < cells; ++b, ++cell) {
                int rc = (r << shift) + half, gc = (g << shift) + half, bc = (b << shift) + half;
                // 0x30000 is 196608, above the largest possible distance of 3 * 255 * 255 =
                // 195075, so the first colour is accepted for each cell.
                int bestDistance = 0x30000;
                int bestIndex = 0;
                for (int i = 0; i < count; ++i) {
                    int d = (colours[i].red - rc) * (colours[i].red - rc) +
                            (colours[i].green - gc) * (colours[i].green - gc) +
                            (colours[i].blue - bc) * (colours[i].blue - bc);
                    if (d <= bestDistance) {
                        bestDistance = d;
                        bestIndex = i;
                    }
                }
                map[cell] = static_cast<uint8_t>(bestIndex);
            }
}
