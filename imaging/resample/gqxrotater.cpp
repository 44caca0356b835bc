/*
 * Turns a picture by an angle in tenths of a degree, blending four source pixels for each output
 * pixel. The constructor measures the turned picture and fills cosine and sine tables in 1/64
 * pixel units. For a destination block, GetSourceRect tells which source pixels are needed and
 * Rotate samples them, both measuring offsets from the picture centres. InsideRun splits each row
 * into background and picture. RotateUniform does without sampling for a source of one colour, and
 * RotatePoint turns a single point without an object.
 */
#include "gqxrotater.h"

#include "pixeltables.h"

#include <algorithm>
#include <cmath>

namespace {
// Tenths of a degree to radians, with the ten-decimal pi the pictures were
// always turned with.
constexpr double RadiansPerTenth = 0.0017453292519444444;

// A point turned by the angle whose cosine and sine are given, in 1/64 units.
struct Turned {
    int32_t x, y;
};
// Each product is truncated toward zero before the two are combined. At 45 degrees the point (3,
// 3) gets y = 135 + 135 = 270, where truncating the sum would give 271.
Turned Turn64(int32_t x, int32_t y, double c, double s)
{
    return {int32_t(64.0 * x * c) - int32_t(64.0 * y * s), int32_t(64.0 * x * s) + int32_t(64.0 * y * c)};
}

// The shift rounds down for negative values too: -65 gives -2. Ceil64 negates around the same
// shift, so 65 gives 2 and -65 gives -1.
int32_t Floor64(int32_t v) { return v >> 6; }
int32_t Ceil64(int32_t v) { return -((-v) >> 6); }
} // namespace

GQXRotater::GQXRotater(int32_t* rotatedWidth, int32_t* rotatedHeight, int32_t sourceWidth, int32_t sourceHeight,
                       int16_t angle)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight)
{
    // The angle is reduced by half turns to -900..900: 1200 becomes -600 and 1800 becomes 0. This
    // keeps the cosine from going negative, which the choice of corners here and in GetSourceRect
    // relies on.
    int a = angle % 1800;
    if (a > 900)
        a -= 1800;
    else if (a < -900)
        a += 1800;
    const double theta = a * RadiansPerTenth;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Source corners about the centre; while cos >= 0 the extremes of the
    // turned picture come from the corners on the matching side.
    const int32_t left = -(sourceWidth / 2), right = sourceWidth - sourceWidth / 2 - 1;
    // An even size has one more pixel before the centre than after it: 4 spans -2..1, while 5
    // spans -2..2.
    const int32_t top = -(sourceHeight / 2), bottom = sourceHeight - sourceHeight / 2 - 1;
    const Turned tl = Turn64(left, top, c, s), bl = Turn64(left, bottom, c, s);
    const Turned tr = Turn64(right, top, c, s), br = Turn64(right, bottom, c, s);
    const int32_t minX = Floor64(std::min(tl.x, bl.x));
    const int32_t maxX = Ceil64(std::max(tr.x, br.x));
    const int32_t minY = Floor64(std::min(tl.y, tr.y));
    const int32_t maxY = Ceil64(std::max(bl.y, br.y));
    // Both ends count, hence the + 1. A 4 x 3 source at 900 spans x -1..1 and y -2..1, so it
    // becomes 3 x 4.
    rotatedWidth_ = maxX - minX + 1;
    rotatedHeight_ = maxY - minY + 1;
    *rotatedWidth = rotatedWidth_;
    *rotatedHeight = rotatedHeight_;
    // Sampling runs the other way: from the rotated picture into the source.
    cos_ = std::cos(-theta);
    sin_ = std::sin(-theta);
    // r is the largest offset from the centre in either direction, so one pair of tables serves
    // both columns and rows.
    const int32_t r = std::max(rotatedWidth_ / 2, rotatedHeight_ / 2);
    tables_ = platform::BlockAlloc(std::size_t(2 * r + 1) * 2 * sizeof(int32_t));
    auto* entries = static_cast<int32_t*>(platform::BlockLock(tables_));
    if (!entries)
        return;
    // The tables lie end to end with 2r + 1 entries each. For r = 2 the cosines take entries 0..4
    // around 2, and the sines 5..9 around 7.
    for (int32_t i = -r; i <= r; ++i) {
        entries[r + i] = int32_t(64.0 * i * cos_);
        entries[3 * r + 1 + i] = int32_t(64.0 * i * sin_);
    }
    // Pointing at the middle entries lets offsets from -r to r index directly. The block must stay
    // locked while these pointers are in use.
    cosTable_ = entries + r;
    sinTable_ = entries + 3 * r + 1;
}

GQXRotater::~GQXRotater()
{
    // This ends the lock taken in the constructor, before the block is freed.
    if (tables_)
        platform::BlockUnlock(tables_);
    platform::BlockFree(tables_);
}

// Turns the block's corners back into the source and clips the bounds. When the block misses the
// source it returns false and leaves the outputs unwritten.
bool GQXRotater::GetSourceRect(int32_t* x, int32_t* width, int32_t* y, int32_t* height, int32_t destinationX,
                               int32_t destinationWidth, int32_t destinationY, int32_t destinationHeight)
{
    const int32_t x0 = destinationX - rotatedWidth_ / 2, x1 = x0 + destinationWidth - 1;
    const int32_t y0 = destinationY - rotatedHeight_ / 2, y1 = y0 + destinationHeight - 1;
    auto sx = [this](int32_t dx, int32_t dy) { return Cos64(dx) - Sin64(dy); };
    auto sy = [this](int32_t dx, int32_t dy) { return Sin64(dx) + Cos64(dy); };
    // With a cosine of at least 0, source x grows with dx, so the minimum lies on the block's left
    // edge and the maximum on its right. The same holds for y with the top and bottom edges.
    const int32_t minX = Floor64(std::min(sx(x0, y0), sx(x0, y1)));
    const int32_t maxX = Ceil64(std::max(sx(x1, y0), sx(x1, y1)));
    const int32_t minY = Floor64(std::min(sy(x0, y0), sy(x1, y0)));
    const int32_t maxY = Ceil64(std::max(sy(x0, y1), sy(x1, y1)));
    // The source columns and rows any sample of the block can fall on.
    const int32_t W = sourceWidth_, H = sourceHeight_;
    // Clipping is done in centred coordinates; adding W / 2 then gives columns counted from 0.
    const int32_t first = std::max(-(W / 2), minX) + W / 2, last = std::min(W - W / 2 - 1, maxX) + W / 2;
    const int32_t firstRow = std::max(-(H / 2), minY) + H / 2, lastRow = std::min(H - H / 2 - 1, maxY) + H / 2;
    if (first > last || firstRow > lastRow)
        return false;
    // Samples on the last column or row are moved in by one (Rotate), and
    // each needs its right and lower neighbour.
    *x = std::min(first, std::max(0, W - 2));
    *width = last + 2 - *x;
    *y = std::min(firstRow, std::max(0, H - 2));
    *height = lastRow + 2 - *y;
    // The far edge is not clipped: with W = 10, a block that touches only column 9 gives x = 8 and
    // width 3, and W = 1 gives x = 0 and width 2.
    return true;
}

void GQXRotater::Rotate(uint8_t* destination, int32_t destinationX, int32_t destinationWidth, int32_t destinationY,
                        int32_t destinationHeight, int32_t destinationStride, const uint8_t* source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceStride, ChannelMask mask)
{
    const int n = ChannelCount(mask);
    switch (n) {
    case 1:
        RotateBlock<1>(destination, destinationX, destinationWidth, destinationY, destinationHeight, destinationStride,
                       source, sourceX, sourceY, sourceStride, n);
        break;
    case 3:
        RotateBlock<3>(destination, destinationX, destinationWidth, destinationY, destinationHeight, destinationStride,
                       source, sourceX, sourceY, sourceStride, n);
        break;
    // Other pixel widths take their byte count at run time.
    default:
        RotateBlock<0>(destination, destinationX, destinationWidth, destinationY, destinationHeight, destinationStride,
                       source, sourceX, sourceY, sourceStride, n);
        break;
    }
}

// Finds the half-open run first..last-1 of row pixels that fall inside the source. Source x and y
// each change in one direction along a row, so the inside pixels are contiguous and a search from
// both ends is enough. If there are none, both results equal count.
void GQXRotater::InsideRun(int32_t firstDx, int32_t count, int32_t cosY, int32_t sinY, int32_t* first,
                           int32_t* last) const
{
    const int32_t W = sourceWidth_, H = sourceHeight_;
    const int32_t halfW = W / 2, halfH = H / 2;
    auto inside = [&](int32_t i) {
        // The shift rounds down, so a point just left of the first column counts as outside
        // instead of rounding onto it.
        const int32_t ix = (Cos64(firstDx + i) - sinY) >> 6, iy = (Sin64(firstDx + i) + cosY) >> 6;
        return ix >= -halfW && ix < W - halfW && iy >= -halfH && iy < H - halfH;
    };
    int32_t a = 0;
    while (a < count && !inside(a))
        ++a;
    int32_t b = count;
    while (b > a && !inside(b - 1))
        --b;
    *first = a;
    *last = b;
}

// N > 0: the pixel width known at compile time; 0: bytesPerPixel.
template <int N>
void GQXRotater::RotateBlock(uint8_t* destination, int32_t destinationX, int32_t destinationWidth,
                             int32_t destinationY, int32_t destinationHeight, int32_t destinationStride,
                             const uint8_t* source, int32_t sourceX, int32_t sourceY, int32_t sourceStride,
                             int bytesPerPixel)
{
    const int n = N > 0 ? N : bytesPerPixel;
    const int32_t W = sourceWidth_, H = sourceHeight_;
    const int32_t halfW = W / 2, halfH = H / 2;
    // A source one pixel wide or high samples its single column or row and
    // the copy of it beyond the edge.
    const int32_t lastColumn = std::max(0, W - 2), lastRow = std::max(0, H - 2);
    const int32_t firstDx = destinationX - rotatedWidth_ / 2;
    for (int32_t j = 0; j < destinationHeight; ++j) {
        const int32_t dy = destinationY + j - rotatedHeight_ / 2;
        // The part that depends on dy is constant along the row.
        const int32_t cosY = Cos64(dy), sinY = Sin64(dy);
        uint8_t* row = destination + int64_t(j) * destinationStride;
        int32_t first, last;
        InsideRun(firstDx, destinationWidth, cosY, sinY, &first, &last);
        // The two fills and the sampling loop together write each pixel of the row once. For a row
        // wholly outside, first equals the width, so this fill covers it and the next one is
        // empty.
        std::fill(row, row + int64_t(first) * n, background_);
        std::fill(row + int64_t(last) * n, row + int64_t(destinationWidth) * n, background_);
        uint8_t* out = row + int64_t(first) * n;
        for (int32_t i = first; i < last; ++i, out += n) {
            const int32_t sx = Cos64(firstDx + i) - sinY;
            const int32_t sy = Sin64(firstDx + i) + cosY;
            // The mask matches the downward shift for negative values: -10 splits into pixel -1
            // and fraction 54, as -64 + 54 = -10.
            const int fx = sx & 63, fy = sy & 63;
            int32_t column = (sx >> 6) + halfW, sourceRow = (sy >> 6) + halfH;
            // Moving in by one keeps the row below within the source: with H = 10, row 9 becomes 8
            // and the fraction stays as it was.
            if (sourceRow + 1 >= H)
                sourceRow = lastRow;
            if (column + 1 >= W)
                column = lastColumn;
            // Weights are in 1/64. For fx = 32 and fy = 16 they are w11 = 8, w10 = 24, w01 = 8 and
            // w00 = 24. Taking w00 as the remainder makes the sum exactly 64, so areas of one
            // colour keep their value.
            const int w11 = (fx * fy + 32) >> 6;
            const int w10 = fx - w11;
            const int w01 = ((64 - fx) * fy + 32) >> 6;
            const int w00 = 64 - w01 - w10 - w11;
            // source begins at pixel (sourceX, sourceY), so both origins are subtracted first.
            const uint8_t* p = source + int64_t(sourceRow - sourceY) * sourceStride + int64_t(column - sourceX) * n;
            const uint8_t* below = p + sourceStride;
            for (int c = 0; c < n; ++c)
                out[c] = uint8_t((w00 * p[c] + w10 * p[n + c] + w01 * below[c] + w11 * below[n + c]) >> 6);
        }
    }
}

// Gives what Rotate gives for a source filled with pixel, because the blend weights sum to 64.
// pixel must hold one byte for each channel of mask.
void GQXRotater::RotateUniform(uint8_t* destination, int32_t destinationX, int32_t destinationWidth,
                               int32_t destinationY, int32_t destinationHeight, int32_t destinationStride,
                               const uint8_t* pixel, ChannelMask mask)
{
    const int n = ChannelCount(mask);
    const int32_t firstDx = destinationX - rotatedWidth_ / 2;
    for (int32_t j = 0; j < destinationHeight; ++j) {
        const int32_t dy = destinationY + j - rotatedHeight_ / 2;
        uint8_t* row = destination + int64_t(j) * destinationStride;
        int32_t first, last;
        InsideRun(firstDx, destinationWidth, Cos64(dy), Sin64(dy), &first, &last);
        std::fill(row, row + int64_t(first) * n, background_);
        std::fill(row + int64_t(last) * n, row + int64_t(destinationWidth) * n, background_);
        // One-byte pixels can be filled as a run, since pixel and byte offsets coincide.
        if (n == 1) {
            std::fill(row + first, row + last, pixel[0]);
            continue;
        }
        for (int32_t i = first; i < last; ++i)
            std::copy(pixel, pixel + n, row + int64_t(i) * n);
    }
}

// The angle is in tenths of a degree and is not reduced, so half turns count here. Turning (10, 0)
// about (0, 0) by 900 gives (0, 10).
void RotatePoint(GQPoint* out, const GQPoint* point, const GQPoint* centre, int32_t angle)
{
    const double theta = angle * RadiansPerTenth;
    const Turned t = Turn64(point->x - centre->x, point->y - centre->y, std::cos(theta), std::sin(theta));
    // Rounding goes down, also for negative offsets, and the sum must fit 16 bits.
    out->x = int16_t(centre->x + Floor64(t.x));
    out->y = int16_t(centre->y + Floor64(t.y));
}
