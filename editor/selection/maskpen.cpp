/*
 * Walks a line pixel by pixel and hands each pixel with a value to the plot callback. LineTo plots
 * axis-parallel lines itself and sends others to Hard, which uses the pen value throughout, or to
 * Soft, which splits the line into runs of square steps joined by diagonal steps. DrawRun draws
 * one run and leaves the shared Walk on its last pixel, where Soft takes over. The test callback's
 * answers at a run's ends decide which intensity curve its pixels take.
 */
#include "maskpen.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint8_t kTableA[32] = {127, 122, 117, 112, 107, 102, 97, 92, 87, 82, 77, 72, 68, 63, 58, 54,
                                 49,  45,  41,  37,  33,  29,  25, 21, 18, 15, 12, 9,  6,  4,  2,  0};
constexpr uint8_t kTableB[32] = {127, 119, 109, 100, 92, 85, 78, 72, 66, 61, 46, 42, 38, 35, 32, 29,
                                 26,  23,  21,  19,  17, 15, 13, 11, 9,  7,  6,  4,  3,  2,  1,  0};

struct Step {
    int dx;
    int dy;
};
// Square and diagonal steps by octant: bit 1 the line climbs, bit 0 it is steep.
constexpr Step kSquare[4] = {{1, 0}, {0, 1}, {1, 0}, {0, -1}};
constexpr Step kDiagonal[4] = {{1, 1}, {1, 1}, {1, -1}, {1, -1}};

} // namespace

struct MaskPen::Walk {
    int octant;
    int x;
    int y;
    int32_t e;  // decision
    int32_t d;  // distance from the ideal line, 1/16384 pixel
    int32_t minor;
    int32_t major;
    int32_t ks; // distance change of a square step
    int32_t kc; // distance change of a diagonal step, less ks
};

// Distances 0 to 16383 map to entries 0 to 31, 512 units each, so 8192 gives entry 16. The mask
// keeps the index inside the table, but 16384 would wrap to entry 0.
uint8_t MaskPen::IntensityA(int32_t distance) { return kTableA[(distance >> 9) & 31]; }

// Continues the other curve upwards: at distance 0, A gives 127 and B 128; at the last entry they
// give 0 and 255.
uint8_t MaskPen::IntensityB(int32_t distance) { return uint8_t(255 - kTableB[(distance >> 9) & 31]); }

void MaskPen::LineTo(int x0, int y0, int x1, int y1, bool soft, bool runMode)
{
    if (y0 == y1) {
        if (x0 > x1)
            std::swap(x0, x1);
        for (int x = x0; x <= x1; ++x)
            plot_(x, y0, value_, context_);
        return;
    }
    if (x0 == x1) {
        if (y0 > y1)
            std::swap(y0, y1);
        for (int y = y0; y <= y1; ++y)
            plot_(x0, y, value_, context_);
        return;
    }
    // Both coordinates differ from here on, so Soft's division is by a positive number.
    if (soft && runMode)
        Soft(x0, y0, x1, y1);
    else
        Hard(x0, y0, x1, y1);
}

void MaskPen::Hard(int x0, int y0, int x1, int y1)
{
    const int sx = x1 > x0 ? 1 : -1;
    const int sy = y1 > y0 ? 1 : -1;
    const int adx = std::abs(x1 - x0);
    const int ady = std::abs(y1 - y0);
    const bool xMajor = adx >= ady;
    const int major = xMajor ? adx : ady;
    const int a = 2 * (xMajor ? ady : adx);
    const int b = 2 * major;
    // The decision starts at 2 * minor - major, and a tie takes the minor step. From (0, 0) to (4,
    // 2) it starts at 0 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    int d = a - b / 2;
    int x = x0;
    int y = y0;
    for (int i = 0; i <= major; ++i) {
        plot_(x, y, value_, context_);
        if (d >= 0) {
            if (xMajor)
                y += sy;
            else
                x += sx;
            d -= b;
        }
        d += a;
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

void MaskPen::Soft(int x0, int y0, int x1, int y1)
{
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int dx = x1 - x0;
    int dy = y1 - y0;
    int octant = 0;
    if (dy < 0) {
        octant = 2;
        dy = -dy;
    }
    if (dy > dx) {
        octant += 1;
        std::swap(dx, dy);
    }
    // The swap above keeps the slope at most 1. For dx 4 and dy 3, kc is 13107 and ks 9830: a
    // square step adds 9830 to the distance, a diagonal one adds 9830 - 13107 = -3277.
    const double t = double(dy) / dx;
    const int32_t kc = int32_t(16384.0 / std::sqrt(1.0 + t * t));
    const int32_t kt = int32_t(16384.0 * t);
    const int32_t ks = (kt * kc) >> 14;
    Walk walk{octant, x0, y0, 2 * dy - dx, 0, dy, dx, ks, kc};
    int remaining = dx + 1;
    while (remaining > 0) {
        remaining -= DrawRun(walk, remaining);
        if (remaining > 0) {
            walk.x += kDiagonal[octant].dx;
            walk.y += kDiagonal[octant].dy;
            walk.e += 2 * (walk.minor - walk.major);
            walk.d += walk.ks - walk.kc;
        }
    }
}

int MaskPen::DrawRun(Walk& walk, int limit)
{
    // Where the run ends: square steps while the decision is negative.
    int length = 1;
    for (int32_t e = walk.e; e < 0 && length < limit; e += 2 * walk.minor)
        ++length;
    const Step sq = kSquare[walk.octant];
    const int lastX = walk.x + sq.dx * (length - 1);
    const int lastY = walk.y + sq.dy * (length - 1);
    const int fx = walk.x;
    const int fy = walk.y;
    bool startInside = false;
    bool endInside = false;
    // The start pair lies on the side of the line where pixels have d at or below 0, the end pair
    // on the side where d is positive. In octant 0 the start pair is at x - 1 and y + 1, the end
    // pair at x + 1 and y - 1. Both cells of a pair must be inside for pixels on that side to take
    // the brighter curve.
    switch (walk.octant) {
    case 0:
        startInside = Inside(fx - 1, fy) && Inside(fx, fy + 1);
        endInside = Inside(lastX + 1, lastY) && Inside(lastX, lastY - 1);
        break;
    case 1:
        startInside = Inside(fx, fy - 1) && Inside(fx + 1, fy);
        endInside = Inside(lastX, lastY + 1) && Inside(lastX - 1, lastY);
        break;
    case 2:
        startInside = Inside(fx - 1, fy) && Inside(fx, fy - 1);
        endInside = Inside(lastX + 1, lastY) && Inside(lastX, lastY + 1);
        break;
    default:
        startInside = Inside(fx, fy + 1) && Inside(fx + 1, fy);
        endInside = Inside(lastX, lastY - 1) && Inside(lastX - 1, lastY);
        break;
    }
    for (int i = 0; i < length; ++i) {
        const int32_t d = walk.d;
        uint8_t value;
        if (d > 0)
            value = endInside ? IntensityB(d) : IntensityA(d);
        else
            value = startInside ? IntensityB(-d) : IntensityA(-d);
        plot_(walk.x, walk.y, value, context_);
        // No step follows the last pixel, because Soft makes the diagonal step from there.
        if (i + 1 < length) {
            walk.x += sq.dx;
            walk.y += sq.dy;
            walk.e += 2 * walk.minor;
            walk.d += walk.ks;
        }
    }
    return length;
}
