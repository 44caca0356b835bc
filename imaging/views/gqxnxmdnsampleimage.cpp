/*
 * Shrinks by reading the full-size source block into a work buffer, averaging it in place and
 * copying the result out. ReadRaw scales the rectangle by the two factors, Across shortens each
 * row, Down merges groups of rows, and both choose a loop with a constant divisor for the common
 * factors. For Bilevel and Indexed sources Attach builds a chain whose inner view does this work
 * on converted pixels, and reads go to the chain's back.
 */
#include "gqxnxmdnsampleimage.h"

#include "pixelbuffer.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Averages groups of factor samples a pixel apart: sample c of output pixel
// x becomes the mean of that sample at input pixels x * factor .. + factor - 1.
// Division by a constant factor compiles to a multiply.
template <int Factor>
void AverageAcross(uint8_t* row, int outPixels, int bytesPerPixel, int factor)
{
    const int f = Factor > 0 ? Factor : factor;
    const int half = f / 2;
    for (int x = 0; x < outPixels; ++x) {
        // Working in place is possible because output pixel x ends no later than the group for x +
        // 1 begins, so unread samples stay intact.
        const uint8_t* in = row + x * f * bytesPerPixel;
        for (int c = 0; c < bytesPerPixel; ++c) {
            int sum = 0;
            for (int k = 0; k < f; ++k)
                sum += in[k * bytesPerPixel + c];
            // Adding half the factor rounds to nearest: samples 1 and 2 give (3 + 1) / 2 = 2.
            row[x * bytesPerPixel + c] = uint8_t((sum + half) / f);
        }
    }
}

// Averages groups of factor rows, stride apart, into the group's first row
// position out (out = rows + y * stride for the group y * factor).
template <int Factor>
void AverageDown(uint8_t* out, const uint8_t* first, int32_t stride, int bytes, int factor)
{
    const int f = Factor > 0 ? Factor : factor;
    const int half = f / 2;
    for (int i = 0; i < bytes; ++i) {
        int sum = 0;
        for (int k = 0; k < f; ++k)
            sum += first[k * stride + i];
        // For the first group out and first are the same row, so each column is summed in full
        // before its byte is overwritten.
        out[i] = uint8_t((sum + half) / f);
    }
}

void Across(uint8_t* row, int outPixels, int bytesPerPixel, int factor)
{
    switch (factor) {
    case 2: AverageAcross<2>(row, outPixels, bytesPerPixel, factor); break;
    case 3: AverageAcross<3>(row, outPixels, bytesPerPixel, factor); break;
    case 4: AverageAcross<4>(row, outPixels, bytesPerPixel, factor); break;
    // Zero selects the factor passed at run time.
    default: AverageAcross<0>(row, outPixels, bytesPerPixel, factor); break;
    }
}

void Down(uint8_t* out, const uint8_t* first, int32_t stride, int bytes, int factor)
{
    switch (factor) {
    case 2: AverageDown<2>(out, first, stride, bytes, factor); break;
    case 3: AverageDown<3>(out, first, stride, bytes, factor); break;
    case 4: AverageDown<4>(out, first, stride, bytes, factor); break;
    default: AverageDown<0>(out, first, stride, bytes, factor); break;
    }
}
} // namespace

GQXNxMDnSampleImage::~GQXNxMDnSampleImage() { Release(); }

int GQXNxMDnSampleImage::Attach(GQXImage* source, uint16_t n, uint16_t m, int32_t quality)
{
    if (n < 1 || m < 1)
        return ImageBadArgument;
    if (source->Mode() == ModeBilevel || source->Mode() == ModeIndexed) {
        auto* inner = new (std::nothrow) GQXNxMDnSampleImage;
        int result = chain_.Build(source, inner, [&](GQXImage* colour) { return inner->Attach(colour, n, m, quality); });
        if (result != ImageOk) {
            Release();
            return result;
        }
    }
    source_ = source;
    CopyAttributes(source);
    // Division drops any incomplete block at the right or bottom: 101 columns halved give 50, and
    // the last source column is not shown.
    width_ = int16_t(source->Width() / n);
    height_ = int16_t(source->Height() / m);
    n_ = n;
    m_ = m;
    return ImageOk;
}

void GQXNxMDnSampleImage::Release()
{
    chain_.Release();
    source_ = nullptr;
}

// Tiles shrink with the factor so that one covers about 128 source columns: a factor of 4 gives
// 32. The floor of 8 keeps large factors from making tiny tiles, and the inner maximum avoids
// dividing by zero before Attach.
int16_t GQXNxMDnSampleImage::GetTileWidth() { return int16_t(std::max(8, 128 / std::max<int>(n_, 1))); }

int16_t GQXNxMDnSampleImage::GetTileHeight() { return int16_t(std::max(8, 128 / std::max<int>(m_, 1))); }

int GQXNxMDnSampleImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                 uint32_t flags)
{
    if (chain_.IsBuilt())
        return chain_.Back()->ReadRect(buffer, stride, rect, mask, flags);
    const int b = ChannelCount(mask);
    // Both edges are multiplied, so neighbouring requests meet without gap or overlap: columns 10
    // to 20 at a factor of 3 read 30 to 60.
    const GQRect scaled{int16_t(rect->left * n_), int16_t(rect->top * m_), int16_t(rect->right * n_),
                        int16_t(rect->bottom * m_)};
    const int32_t workStride = scaled.Width() * b;
    PixelBuffer work = AllocatePixels(std::max<std::size_t>(std::size_t(workStride) * scaled.Height(), 1));
    if (!work)
        return ImageNoMemory;
    const int result = source_->ReadRect(work.get(), workStride, &scaled, mask, flags);
    if (result != ImageOk)
        return result;
    const int outPixels = rect->Width();
    const int outBytes = outPixels * b;
    // Every source row is shortened before any are merged, because Down handles only the first
    // outBytes of each row. The row spacing remains workStride throughout.
    if (n_ > 1)
        for (int y = 0; y < scaled.Height(); ++y)
            Across(work.get() + y * workStride, outPixels, b, n_);
    // Group y starts at row y * m_, never above its output row y, so going downwards overwrites no
    // row that is still needed.
    if (m_ > 1)
        for (int y = 0; y < rect->Height(); ++y)
            Down(work.get() + y * workStride, work.get() + y * m_ * workStride, workStride, outBytes, m_);
    for (int y = 0; y < rect->Height(); ++y)
        std::memcpy(buffer + y * stride, work.get() + y * workStride, size_t(outBytes));
    return ImageOk;
}

int GQXNxMDnSampleImage::WriteRaw(uint8_t*, int32_t, const GQRect*, ChannelMask, uint32_t) { return ImageNoMemory; }
