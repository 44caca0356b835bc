/*
 * Recognises the 6 x 6 x 6 colour cube by testing a few entries of a palette instead of the whole
 * block, and hands out other identity numbers from one atomic counter.
 */
#include "paletteidentity.h"

#include <atomic>

namespace {

std::atomic<uint16_t> nextId {2};

bool Is(const PaletteBlock& p, int entry, int r, int g, int b)
{
    const uint8_t* c = &p.rgb[entry * 3];
    return c[0] == r && c[1] == g && c[2] == b;
}

bool CubeLevel(uint8_t v)
{
    return v % 51 == 0;
}

} // namespace

uint16_t NextPaletteId()
{
    return nextId.fetch_add(1);
}

int IsStandardCubePalette(const PaletteBlock& p)
{
    // The first eight colours of the cube with blue varying fastest.
    static const int colours[8][3] = {{0, 0, 0},  {0, 0, 51},  {0, 51, 0},  {0, 51, 51},
                                      {0, 102, 0}, {0, 102, 51}, {0, 153, 0}, {0, 153, 51}};
    // Green steps once per six blue levels, so {0, 51, 0} sits at entry 6; fromEnd mirrors each
    // index as 255 minus it, here 249.
    static const int fromStart[8] = {0, 1, 6, 7, 12, 13, 18, 19};
    static const int fromEnd[8] = {255, 254, 249, 248, 243, 242, 237, 236};
    bool start = true, end = true;
    for (int i = 0; i < 8; ++i) {
        start = start && Is(p, fromStart[i], colours[i][0], colours[i][1], colours[i][2]);
        end = end && Is(p, fromEnd[i], colours[i][0], colours[i][1], colours[i][2]);
    }
    if (start || end)
        return 1;
    // A component of 102 passes as 2 x 51, while 100 makes the result 0.
    static const int samples[] = {0, 1, 10, 15, 21, 31, 41, 51, 61, 71, 81};
    for (int entry : samples)
        for (int c = 0; c < 3; ++c)
            if (!CubeLevel(p.rgb[entry * 3 + c]))
                return 0;
    return 1;
}
