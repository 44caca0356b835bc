/*
 * Sharpens in two steps: the inner pipe blurs into dst, then each byte there is replaced using the
 * source byte at the same place.
 */
#include "gqsharpfilter.h"

#include "gqsmoothfilter.h"
#include "pixeltables.h"

// Only the address is kept: a member of the derived class is not yet constructed when this runs.
GQSharpFilter::GQSharpFilter(GQSmoothFilter* inner) : inner_(inner), clamp_(ClampTable()) {}

void GQSharpFilter::SetAmount(int amount)
{
    inner_->SetAmount(amount);
    clamp_ = ClampTable();
}

void GQSharpFilter::SetThreshold(int threshold) { inner_->SetThreshold(threshold); }

int GQSharpFilter::Process(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                           int32_t srcStride, int bytesPerPixel)
{
    const int result = bytesPerPixel == 3 ? inner_->ProcessRGB(dst, src, width, rows, dstStride, srcStride)
                                          : inner_->ProcessGray(dst, src, width, rows, dstStride, srcStride);
    if (result != 0)
        return result;
    const int h = GetKernelSize() / 2;
    const int rowBytes = width * bytesPerPixel;
    for (int y = 0; y < rows; ++y) {
        uint8_t* out = dst + y * dstStride;
        const uint8_t* unfiltered = src + (y + h) * srcStride + h * bytesPerPixel;
        // Source 100 over blur 90 gives 110; 250 over 230 gives 270, which the table limits to
        // 255.
        for (int i = 0; i < rowBytes; ++i)
            out[i] = clamp_[2 * unfiltered[i] - out[i]];
    }
    return 0;
}
