/*
 * Estimates a sharpening strength from the share of a picture's blocks that are smooth and
 * skin-coloured. EstimateSharpening derives colour and texture planes, marks skin pixels, smooths
 * the marks, counts skin blocks and passes their share to SharpeningForSkinShare. Along the way it
 * shows two work pictures to the row source. Their buffers are released on return, so the source
 * must not keep the pointers. The noise is seeded from the clock, so results for one picture can
 * vary slightly between runs.
 */
#include "sharpnessestimate.h"

#include "memorypicturesink.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>

namespace nvq {

namespace {

// Lets unique_ptr give platform memory back through platform::Release, so every early return frees
// the work planes.
struct Released {
    void operator()(void* p) const { platform::Release(p); }
};
template <typename T>
using Work = std::unique_ptr<T[], Released>;

template <typename T>
Work<T> Allocate(std::size_t count)
{
    // The memory starts zeroed, and the skin map and the block mask rely on that: only their set
    // entries are written.
    return Work<T>(static_cast<T*>(platform::AllocateZeroed(count * sizeof(T))));
}

// The median of the window of radius r around each pixel, over the part of it
// inside the picture; 0 where that part holds too few pixels.
void MedianFilter(const std::uint8_t* in, std::uint8_t* out, int width, int height, int r)
{
    // Index of the median in a full window: 4 of 9 for r = 1, 12 of 25 for r = 2. The window array
    // holds 25 bytes, so r must not exceed 2.
    const int threshold = (2 * r + 1) * (2 * r + 1) / 2;
    std::uint8_t window[25];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int n = 0;
            for (int wy = std::max(0, y - r); wy <= std::min(height - 1, y + r); ++wy)
                for (int wx = std::max(0, x - r); wx <= std::min(width - 1, x + r); ++wx)
                    window[n++] = in[std::size_t(wy) * width + wx];
            std::uint8_t result = 0;
            // With r = 1 a corner has only 4 pixels and gives 0. An edge has 6 and gives its fifth
            // smallest, because the index stays that of the full window.
            if (n > threshold) {
                std::nth_element(window, window + threshold, window + n);
                result = window[threshold];
            }
            out[std::size_t(y) * width + x] = result;
        }
    }
}

// The smallest byte inside a 10-pixel border; 0 when the picture has no such inside.
int BlackLevel(const PictureView& p)
{
    // At 21 x 21 exactly one pixel lies inside the border, the smallest case the loops below can
    // measure.
    if (p.width <= 20 || p.height <= 20)
        return 0;
    int level = 255;
    for (int y = 10; y <= p.height - 11; ++y) {
        const std::uint8_t* row = p.row0 + y * p.stride;
        // Runs over bytes, so blue, green and red all count towards the one level.
        for (int i = 30; i < (p.width - 10) * 3; ++i)
            level = std::min<int>(level, row[i]);
    }
    return level;
}

JpImageDesc WholePicture(int width, int height, std::size_t stride, std::uint8_t* buffer)
{
    JpImageDesc band{};
    band.components = 3;
    band.stride = static_cast<std::int32_t>(stride);
    band.pixelSize = 3;
    band.sampleSize = 1;
    // The descriptor holds 16-bit sizes, so width and height must not exceed 65535.
    band.width = band.right = static_cast<std::uint16_t>(width);
    band.height = band.bottom = static_cast<std::uint16_t>(height);
    band.buffer = buffer;
    return band;
}

void Show(JpRowSource* src, int width, int height, std::size_t stride, std::uint8_t* buffer)
{
    JpImageDesc band = WholePicture(width, height, stride, buffer);
    std::uint8_t* row = buffer;
    src->proc(src, &band, &row, kJpRowChanged);
}

} // namespace

float SharpeningForSkinShare(double share, bool beatThreshold)
{
    // The result falls in a straight line as the share grows: from about 28.3 to 13.8 when the
    // threshold was beaten, from about 13.8 to -1 when it was not.
    const double a = beatThreshold ? 38.421482 : 34.102333;
    const double b = beatThreshold ? 34.102333 : 29.711721;
    return static_cast<float>(((a * (1 - share) + b * share) - 29.711721) * 0.03365675 * 100 - 1);
}

bool EstimateSharpening(JpRowSource* src, const PictureView& p, bool beatThreshold, float& estimate)
{
    const int w = p.width, h = p.height;
    const std::size_t pixels = std::size_t(w) * h;
    auto intensity = Allocate<std::uint8_t>(pixels);
    auto median = Allocate<std::uint8_t>(pixels);
    auto rg = Allocate<float>(pixels);
    auto by = Allocate<float>(pixels);
    if (!intensity || !median || !rg || !by)
        return false;

    // Log-opponent colours, with a little noise that keeps the logarithms off flat steps.
    const int black = BlackLevel(p);
    std::minstd_rand random(static_cast<unsigned>(std::time(nullptr)));
    // Gives a value from 0 up to, but not including, 1.
    auto noise = [&] { return static_cast<double>(random() % 32768) / 32768.0; };
    // Samples darker than the black level count as black.
    auto level = [&](int v, double r) { return 105.0 * std::log10(std::max(v - black, 0) + 1 + r); };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = p.row0 + y * p.stride;
        for (int x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y) * w + x;
            double r1 = noise(), r2 = noise(), r3 = noise();
            // Green alone serves as intensity. The added 1 keeps the logarithm's argument at 1 or
            // more, so a level lies between 0 and about 253 (105 x log10 of 257).
            double in = level(row[3 * x + 1], r1);
            double lr = level(row[3 * x + 2], r2);
            double lb = level(row[3 * x], r3);
            intensity[i] = in + 0.5 < 0 ? 0 : static_cast<std::uint8_t>(std::min(255.0, std::trunc(in + 0.5)));
            rg[i] = static_cast<float>(lr - in);
            by[i] = static_cast<float>(lb - (lr + in) / 2);
        }
    }

    // Texture: the median of the deviations from the median.
    MedianFilter(intensity.get(), median.get(), w, h, 1);
    // The intensities are not needed again, so their plane is reused for the deviations.
    for (std::size_t i = 0; i < pixels; ++i)
        intensity[i] = static_cast<std::uint8_t>(std::abs(int(intensity[i]) - int(median[i])));
    // Overwrites the first median, which has already been used; texture then refers to this second
    // result.
    MedianFilter(intensity.get(), median.get(), w, h, 2);
    const std::uint8_t* texture = median.get();

    // Skin pixels, then the map smoothed over 3 x 3 windows.
    auto skin = Allocate<std::uint8_t>(pixels);
    if (!skin)
        return false;
    for (std::size_t i = 0; i < pixels; ++i) {
        double hue = 90;
        // The fixed hues 90 and 0 for a zero component lie outside both skin ranges, so such
        // pixels are never skin.
        if (by[i] != 0)
            hue = rg[i] == 0 ? 0 : std::atan2(rg[i], by[i]) * 180 / M_PI;
        if (hue < 0)
            hue += 360;
        int hueDegrees = static_cast<int>(std::trunc(hue + 0.5));
        int saturation = static_cast<int>(std::trunc(std::sqrt(double(rg[i]) * rg[i] + double(by[i]) * by[i]) + 0.5));
        // For example rg = 8 and by = -4 give hue 117 and saturation 9, which the first range
        // accepts.
        bool skinHue = (hueDegrees >= 96 && hueDegrees < 140 && saturation > 5 && saturation < 14) ||
                       (hueDegrees > 110 && hueDegrees < 150 && saturation > 20 && saturation < 35);
        skin[i] = texture[i] < 5 && skinHue;
    }
    // The map has three equal bytes per pixel, so that it can be shown as a picture; later steps
    // read only the first of them.
    const std::size_t mapStride = MemoryPictureSink::AlignedStride(w, 3);
    auto smoothed = Allocate<std::uint8_t>(mapStride * h);
    if (!smoothed)
        return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int count = 0;
            for (int wy = std::max(0, y - 1); wy <= std::min(h - 1, y + 1); ++wy)
                for (int wx = std::max(0, x - 1); wx <= std::min(w - 1, x + 1); ++wx)
                    count += skin[std::size_t(wy) * w + wx];
            // At least 4 pixels of the window must be skin. In a corner the window has just 4, so
            // all of them must be.
            if (count > 3)
                std::fill_n(smoothed.get() + y * mapStride + 3 * x, 3, 0xFF);
        }
    }
    Show(src, w, h, mapStride, smoothed.get());

    // Skin blocks: 8 x 8 blocks in which enough pixels are skin.
    const int columns = (w + 7) / 8, rows = (h + 7) / 8;
    const std::size_t blocks = std::size_t(columns) * rows;
    auto blockMask = Allocate<std::uint8_t>((blocks + 7) / 8);
    if (!blockMask)
        return false;
    std::size_t skinBlocks = 0;
    for (int by8 = 0; by8 < rows; ++by8) {
        for (int bx8 = 0; bx8 < columns; ++bx8) {
            int x1 = std::min(w, bx8 * 8 + 8), y1 = std::min(h, by8 * 8 + 8);
            // Blocks at the right and bottom edges may be cut off, so the limit below scales with
            // the pixels actually present.
            int n = (x1 - bx8 * 8) * (y1 - by8 * 8);
            int count = 0;
            for (int y = by8 * 8; y < y1; ++y)
                for (int x = bx8 * 8; x < x1; ++x)
                    count += smoothed[y * mapStride + 3 * x] == 0xFF;
            // A full block of 64 pixels has the limit 20 and needs 21 skin pixels. The floor of 1
            // means that a block of a single pixel never counts.
            if (count > std::max(1, static_cast<int>(std::trunc(0.31 * n + 0.5)))) {
                std::size_t block = std::size_t(by8) * columns + bx8;
                // One bit per block, lowest bit first: block 10 is bit 2 of byte 1. The display
                // loop below reads it the same way.
                blockMask[block / 8] |= static_cast<std::uint8_t>(1 << (block % 8));
                ++skinBlocks;
            }
        }
    }

    // For display: the picture with its skin blocks inverted.
    auto shown = Allocate<std::uint8_t>(mapStride * h);
    if (!shown)
        return false;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = shown.get() + y * mapStride;
        // Inverts a copy, so the caller's picture stays unchanged.
        std::copy_n(p.row0 + y * p.stride, std::size_t(w) * 3, out);
        for (int x = 0; x < w; ++x) {
            std::size_t block = std::size_t(y / 8) * columns + x / 8;
            if (blockMask[block / 8] & (1 << (block % 8)))
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = static_cast<std::uint8_t>(~out[3 * x + c]);
        }
    }
    Show(src, w, h, mapStride, shown.get());

    // Width and height must be at least 1, or this would divide zero by zero.
    estimate = SharpeningForSkinShare(double(skinBlocks) / double(blocks), beatThreshold);
    return true;
}

} // namespace nvq
