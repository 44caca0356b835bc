/*
 * Blurs a copy of the band into dst, then adjusts the result against the untouched source. The
 * setters prepare look-up tables, so the per-byte work in Process is only look-ups and additions.
 * The threshold is applied before the amount, which therefore mixes the value the threshold chose.
 */
#include "gqsmoothfilter.h"

#include "pixelbuffer.h"

#include <algorithm>
#include <cstring>

GQSmoothFilter::GQSmoothFilter() : difference_(differences_ + 256)
{
    SetAmount(100);
    SetThreshold(0);
}

void GQSmoothFilter::SetAmount(int amount)
{
    amount_ = int16_t(std::clamp(amount, 0, 100));
    for (int i = 0; i < 256; ++i) {
        // Both terms truncate, so at amount 50 a flat 255 becomes 127 + 127 = 254.
        keep_[i] = uint8_t(i * amount_ / 100);
        rest_[i] = uint8_t(i * (100 - amount_) / 100);
    }
}

void GQSmoothFilter::SetThreshold(int threshold)
{
    const int t = std::clamp(threshold, -192, 192);
    threshold_ = int16_t(t);
    for (int d = -256; d < 256; ++d) {
        // t = 10 drops differences -10..9, while t = -10 keeps exactly those.
        const bool keep = t >= 0 ? (d < -t || d >= t) : (t <= d && d < -t);
        differences_[d + 256] = int16_t(keep ? d : 0);
    }
}

int GQSmoothFilter::Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                            int32_t srcStride, int bytesPerPixel)
{
    const int h = GetKernelSize() / 2;
    const std::size_t bandBytes = std::size_t(rows + 2 * h) * srcStride;
    PixelBuffer copy = AllocatePixels(bandBytes);
    if (!copy)
        return 3;
    // The filter may overwrite its band, and the steps below still need the original bytes from
    // src.
    std::memcpy(copy.get(), src, bandBytes);
    if (bytesPerPixel == 3)
        FilterRGB(dst, copy.get(), width, rows, dstStride, srcStride);
    else
        FilterGray(dst, copy.get(), width, rows, dstStride, srcStride);
    if (threshold_ == 0 && amount_ == 100)
        return 0;
    const int rowBytes = width * bytesPerPixel;
    for (int y = 0; y < rows; ++y) {
        uint8_t* out = dst + y * dstStride;
        const uint8_t* unfiltered = src + (y + h) * srcStride + h * bytesPerPixel;
        // A dropped difference is 0, which restores the unfiltered byte; a kept one gives back the
        // blurred byte.
        if (threshold_ != 0)
            for (int i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(difference_[out[i] - unfiltered[i]] + unfiltered[i]);
        if (amount_ != 100)
            for (int i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(keep_[out[i]] + rest_[unfiltered[i]]);
    }
    return 0;
}
