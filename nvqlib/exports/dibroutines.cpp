/*
 * Turns and scales packed bitmaps by copying whole three-byte pixels, so sources must have 24 bits
 * a pixel. MakeThumbnail chooses the target size and leaves the scaling to ResampleDib, while
 * RotateDib replaces its input with a new bitmap. New bitmaps come from AllocateDib and are
 * therefore released with FreeDib.
 */
#include "dibroutines.h"

#include "dibblock.h"
#include "nvqrecords.h"

#include "platform/system/memory.h"

#include <cmath>
#include <cstring>

namespace nvq {

namespace {

const std::uint8_t* Bits(const BitmapInfo* dib)
{
    return reinterpret_cast<const std::uint8_t*>(dib) + dib->bmiHeader.biSize;
}

std::size_t Stride24(std::int32_t width) { return static_cast<std::size_t>(DibStride(24, std::uint64_t(width))); }

BitmapInfo* NewLike(const BitmapInfo* source, std::int32_t width, std::int32_t height)
{
    const BitmapInfoHeader& h = source->bmiHeader;
    BitmapInfo* dib = AllocateDib(width, height, h.biBitCount, h.biXPelsPerMeter, h.biYPelsPerMeter);
    if (dib)
        dib->bmiHeader.biSizeImage = h.biSizeImage;
    return dib;
}

} // namespace

// On success the source is freed and the caller owns the result instead. On null the source is
// untouched and still the caller's.
BitmapInfo* RotateDib(BitmapInfo* dib, int degrees)
{
    const std::int32_t w = dib->bmiHeader.biWidth, h = dib->bmiHeader.biHeight;
    const bool half = degrees == 180 || degrees == -180;
    BitmapInfo* turned = half ? NewLike(dib, w, h) : NewLike(dib, h, w);
    if (!turned)
        return nullptr;
    const std::size_t from = Stride24(w), to = Stride24(half ? w : h);
    const std::uint8_t* src = Bits(dib);
    std::uint8_t* dst = DibBits(turned);
    for (std::int32_t sy = 0; sy < h; ++sy) {
        const std::uint8_t* row = src + sy * from;
        for (std::int32_t x = 0; x < w; ++x) {
            // Rows run bottom-up, so row 0 is the lowest. With w = 3 and h = 2, a turn by 90 sends
            // the bottom-left pixel (x 0, sy 0) to row 2, column 0, the top left: clockwise. By
            // -90 it lands in row 0, column 1, the bottom right.
            std::uint8_t* out = nullptr;
            if (half)
                out = dst + (h - 1 - sy) * to + 3 * std::size_t(w - 1 - x);
            else if (degrees == 90 || degrees == -270)
                out = dst + (w - 1 - x) * to + 3 * std::size_t(sy);
            else if (degrees == -90 || degrees == 270)
                out = dst + x * to + 3 * std::size_t(h - 1 - sy);
            if (out)
                std::memcpy(out, row + 3 * std::size_t(x), 3);
        }
    }
    FreeDib(dib);
    return turned;
}

// The index is used unchecked, so it must be valid for kThumbnailSides. The source stays the
// caller's.
BitmapInfo* MakeThumbnail(int index, const BitmapInfo* source)
{
    const int side = kThumbnailSides[index];
    const std::int32_t w = source->bmiHeader.biWidth, h = source->bmiHeader.biHeight;
    // A picture smaller than the square in both directions is copied at its own size, not
    // enlarged.
    if (w < side && h < side) {
        BitmapInfo* copy = NewLike(source, w, h);
        if (copy)
            std::memcpy(DibBits(copy), Bits(source), Stride24(w) * std::size_t(h));
        return copy;
    }
    // The longer side gets the full length and the other is scaled and cut to an integer. For a
    // side of 100, 400 x 200 becomes 100 x 50, and 1000 x 5 would give 0.5, cut to 0 and raised to
    // 1.
    std::int32_t nw = side, nh = side;
    // An extreme aspect ratio keeps at least one pixel on its shorter side.
    if (h > w)
        nw = std::max<std::int32_t>(1, static_cast<std::int32_t>(double(side) / h * w));
    else
        nh = std::max<std::int32_t>(1, static_cast<std::int32_t>(double(side) / w * h));
    BitmapInfo* thumb = AllocateDib(nw, nh, source->bmiHeader.biBitCount, source->bmiHeader.biXPelsPerMeter,
                                    source->bmiHeader.biYPelsPerMeter);
    if (!thumb)
        return nullptr;
    if (!ResampleDib(thumb, source)) {
        FreeDib(thumb);
        return nullptr;
    }
    return thumb;
}

// Picks the nearest source pixel at or before each position, without averaging. False means the
// column table could not be allocated, and the destination is then unchanged.
bool ResampleDib(BitmapInfo* destination, const BitmapInfo* source)
{
    const std::int32_t dw = destination->bmiHeader.biWidth, dh = destination->bmiHeader.biHeight;
    const std::int32_t sw = source->bmiHeader.biWidth, sh = source->bmiHeader.biHeight;
    const float rx = float(dw) / float(sw), ry = float(dh) / float(sh);
    auto* columns = static_cast<std::size_t*>(platform::Allocate(sizeof(std::size_t) * std::size_t(dw)));
    if (!columns)
        return false;
    // Byte offsets are worked out once and reused for each row. From 4 columns to 2, rx is 0.5, so
    // column 1 reads source column 2 at offset 6. The minimum keeps float rounding from reaching
    // past the last column.
    for (std::int32_t j = 0; j < dw; ++j)
        columns[j] = 3 * std::size_t(std::min<std::int32_t>(sw - 1, static_cast<std::int32_t>(j / rx)));
    const std::size_t from = Stride24(sw), to = Stride24(dw);
    for (std::int32_t i = 0; i < dh; ++i) {
        const std::uint8_t* row = Bits(source) + std::min<std::int32_t>(sh - 1, static_cast<std::int32_t>(i / ry)) * from;
        std::uint8_t* out = DibBits(destination) + i * to;
        for (std::int32_t j = 0; j < dw; ++j)
            std::memcpy(out + 3 * std::size_t(j), row + columns[j], 3);
    }
    platform::Release(columns);
    return true;
}

} // namespace nvq
