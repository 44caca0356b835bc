/*
 * Works on rows of pixels in memory its callers own: blending, reversing, flipping, turning, and
 * moving runs in or out of a stored row. Packed one-bit runs go through MoveBits, which
 * CopyBitsOut and CopyBitsIn aim at one side or the other, and TransferRowRun picks between those
 * and a plain byte copy. FitSizeInRect alone touches no pixels; it computes a rectangle.
 */
#include "pixelrows.h"

#include "pixeltables.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>

void BlendRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, ChannelMask channels,
                    bool sourceInside)
{
    const int n = ChannelCount(channels);
    if (n < 1 || n > 4)
        return;
    const uint16_t* weights = BlendWeightTable();
    for (int i = 0; i < count; ++i, dst += n, src += n) {
        // The two weights sum to 256, so the shift by 8 is the division. For w = 64, src 200 and
        // dst 100, the result is (200 * 64 + 100 * 192) >> 8 = 125; with sourceInside false the
        // weights trade places and it is 175.
        unsigned w = weights[mask[i]];
        unsigned ws = sourceInside ? w : 256 - w;
        unsigned wd = 256 - ws;
        for (int c = 0; c < n; ++c)
            dst[c] = static_cast<uint8_t>((src[c] * ws + dst[c] * wd) >> 8);
    }
}

void MaskedCopyBits(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, bool complement)
{
    for (int i = 0; i < count; ++i) {
        uint8_t bit = uint8_t(0x80 >> (i & 7));
        bool m = (mask[i >> 3] & bit) != 0;
        // With complement false, src is taken where the mask bit is clear; with true, where it is
        // set. Mask byte 0xF0 and false replace pixels 4 to 7 and keep 0 to 3.
        if (m == complement)
            dst[i >> 3] = uint8_t((dst[i >> 3] & ~bit) | (src[i >> 3] & bit));
    }
}

// Whole pixels trade places, so the byte order inside each stays. It counts a byte per channel, so
// packed rows cannot be reversed here.
void ReverseRow(uint8_t* row, int count, ChannelMask channels)
{
    const int n = ChannelCount(channels);
    if (n <= 0)
        return;
    uint8_t temp[64];
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        uint8_t* a = row + i * n;
        uint8_t* b = row + j * n;
        if (n == 1) {
            std::swap(*a, *b);
        } else {
            for (int done = 0; done < n; done += 64) {
                int len = std::min(64, n - done);
                std::memcpy(temp, a + done, len);
                std::memcpy(a + done, b + done, len);
                std::memcpy(b + done, temp, len);
            }
        }
    }
}

void MirrorRows(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask channels)
{
    for (int y = 0; y < rect.Height(); ++y)
        ReverseRow(buffer + y * stride, rect.Width(), channels);
}

void FlipRowsInPlace(uint8_t* buffer, int32_t stride, int rows, int rowBytes)
{
    if (rows < 2 || rowBytes <= 0)
        return;
    // Without memory for the spare row the swap works directly between the two rows, so the flip
    // still completes.
    auto* temp = static_cast<uint8_t*>(platform::Allocate(rowBytes));
    for (int i = 0, j = rows - 1; i < j; ++i, --j) {
        uint8_t* a = buffer + i * stride;
        uint8_t* b = buffer + j * stride;
        if (temp) {
            std::memcpy(temp, a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, temp, rowBytes);
        } else {
            std::swap_ranges(a, a + rowBytes, b);
        }
    }
    platform::Release(temp);
}

void Rotate180Rows(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask channels)
{
    MirrorRows(buffer, stride, rect, channels);
    FlipRowsInPlace(buffer, stride, rect.Height(), rect.Width() * ChannelCount(channels));
}

void SwapRedBlue(uint8_t* row, int count, ChannelMask channels)
{
    const int n = ChannelCount(channels);
    if (n < 3)
        return;
    for (int i = 0; i < count; ++i, row += n)
        std::swap(row[0], row[2]);
}

namespace {
inline bool GetBit(const uint8_t* bits, int i) { return (bits[i >> 3] >> (7 - (i & 7))) & 1; }
inline void PutBit(uint8_t* bits, int i, bool on)
{
    uint8_t bit = uint8_t(0x80 >> (i & 7));
    bits[i >> 3] = on ? uint8_t(bits[i >> 3] | bit) : uint8_t(bits[i >> 3] & ~bit);
}

// Copies count bits from src (starting at bit s) to dst (starting at bit d),
// whole bytes where both are byte-aligned.
void MoveBits(uint8_t* dst, int d, const uint8_t* src, int s, int count)
{
    if (count <= 0)
        return;
    if ((d & 7) == 0 && (s & 7) == 0) {
        std::memcpy(dst + (d >> 3), src + (s >> 3), count >> 3);
        for (int i = count & ~7; i < count; ++i)
            PutBit(dst, d + i, GetBit(src, s + i));
        return;
    }
    int i = 0;
    // Bitwise up to a destination byte boundary, then byte by byte from two source bytes.
    for (; i < count && ((d + i) & 7); ++i)
        PutBit(dst, d + i, GetBit(src, s + i));
    // From destination bit 3 with count 17, five single bits reach the boundary, one whole byte
    // follows and four single bits end the run.
    for (; i + 8 <= count; i += 8) {
        int sb = s + i;
        int shift = sb & 7;
        const uint8_t* p = src + (sb >> 3);
        // With shift 3 the byte is the low five bits of p[0] and the top three of p[1]. At shift
        // 0, p[1] is not read, as it may lie past the row's end.
        uint8_t v = shift ? uint8_t((p[0] << shift) | (p[1] >> (8 - shift))) : p[0];
        dst[(d + i) >> 3] = v;
    }
    for (; i < count; ++i)
        PutBit(dst, d + i, GetBit(src, s + i));
}
} // namespace

void CopyBitsOut(uint8_t* dst, const uint8_t* srcRow, int left, int right) { MoveBits(dst, 0, srcRow, left, right - left); }

void CopyBitsIn(uint8_t* dstRow, int left, int right, const uint8_t* src) { MoveBits(dstRow, left, src, 0, right - left); }

void TransferRowRun(uint8_t* row, uint8_t* buffer, int left, int right, int bytesPerPixel, bool packed, bool write)
{
    if (packed && write)
        CopyBitsIn(row, left, right, buffer);
    else if (packed)
        CopyBitsOut(buffer, row, left, right);
    else if (write)
        std::memcpy(row + std::size_t(bytesPerPixel) * left, buffer, std::size_t(bytesPerPixel) * (right - left));
    else
        std::memcpy(buffer, row + std::size_t(bytesPerPixel) * left, std::size_t(bytesPerPixel) * (right - left));
}

// Source row y becomes column h - 1 - y, read downwards, so dst holds w rows of h pixels and must
// not overlap src. With w = 3 and h = 2, pixel (0, 0) lands in column 1 of row 0.
void RotateRight(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int w, int h,
                 int bytesPerPixel)
{
    const int n = bytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + y * srcStride;
        uint8_t* d = dst + (h - 1 - y) * n;
        for (int x = 0; x < w; ++x, s += n, d += dstStride)
            std::memcpy(d, s, n);
    }
}

// Source row y becomes column y, filled from the bottom row up: with w = 3, pixel (0, 0) lands in
// row 2.
void RotateLeft(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int w, int h,
                int bytesPerPixel)
{
    const int n = bytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + y * srcStride;
        uint8_t* d = dst + (w - 1) * dstStride + y * n;
        for (int x = 0; x < w; ++x, s += n, d -= dstStride)
            std::memcpy(d, s, n);
    }
}

// Shrinks rect about its centre to the ratio of width to height; only the ratio counts, so a small
// size is scaled up. Fitting 400 x 200 into 100 x 30 first gives height 50, which is too tall, so
// the width becomes 100 * 30 / 50 = 60 and the height 30.
void FitSizeInRect(GQRect* rect, int width, int height)
{
    const int W = rect->Width();
    const int H = rect->Height();
    if (width <= 0 || height <= 0 || W <= 0 || H <= 0)
        return;
    int newWidth, newHeight;
    if (width > height) {
        newHeight = height * W / width;
        newWidth = W;
        if (newHeight > H) {
            newWidth = W * H / newHeight;
            newHeight = H;
        }
    } else {
        newWidth = width * H / height;
        newHeight = H;
        if (newWidth > W) {
            newHeight = W * H / newWidth;
            newWidth = W;
        }
    }
    rect->top = static_cast<int16_t>(rect->top + (H - newHeight) / 2);
    rect->bottom = static_cast<int16_t>(rect->top + newHeight);
    rect->left = static_cast<int16_t>(rect->left + (W - newWidth) / 2);
    rect->right = static_cast<int16_t>(rect->left + newWidth);
}
