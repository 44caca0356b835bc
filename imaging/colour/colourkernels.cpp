/*
 * Converts rows of pixels between colour forms, with a RowSpan giving both buffers, their strides
 * and their pixel steps. The plain conversions hand a per-pixel function to ForEachPixel, while
 * the bilevel ones handle bits themselves and expect adjacent samples. The two dithering drivers
 * restart a GQDither for each call and feed it one row at a time, so that it can carry its error
 * from row to row.
 */
#include "colourkernels.h"

#include "gqdither.h"
#include "gqpalette.h"
#include "pixeltables.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// Visits every pixel: f(source pixel, destination pixel).
template <typename F>
void ForEachPixel(const RowSpan& s, F f)
{
    for (int r = 0; r < s.rows; ++r) {
        // The row number is widened first, so offsets in very large images do not overflow an int.
        const uint8_t* src = s.src + std::ptrdiff_t(r) * s.srcStride;
        uint8_t* dst = s.dst + std::ptrdiff_t(r) * s.dstStride;
        for (int c = 0; c < s.cols; ++c, src += s.srcStep, dst += s.dstStep)
            f(src, dst);
    }
}

// Products in 16.16 fixed point. t serves RGB to YCC, where t[5] is shared by blue in Cb and red
// in Cr, as both have the factor 0.5. The other four serve the way back.
struct YccTables {
    std::array<int32_t, 256> t[8];
    std::array<int32_t, 256> crR, cbG, crG, cbB;
};

constexpr YccTables MakeYccTables()
{
    YccTables y{};
    for (int i = 0; i < 256; ++i) {
        y.t[0][i] = 19595 * i;
        y.t[1][i] = 38470 * i;
        // The three luma factors add up to 65536, so white stays 255. The half needed for rounding
        // is added in this one table, once per sum.
        y.t[2][i] = 7471 * i + 32768;
        y.t[3][i] = -11058 * i;
        y.t[4][i] = -21708 * i;
        // The constant is 128 * 65536 + 32767: the chroma centre plus just under a half. With a
        // full half, pure blue would reach 256 and wrap to 0 in a byte; as it is, the sum is
        // 16777215 and gives 255.
        y.t[5][i] = 32768 * i + 8421375;
        y.t[6][i] = -27438 * i;
        y.t[7][i] = -5328 * i;
        const int d = i - 128;
        y.crR[i] = (91881 * d + 32768) >> 16;
        // The two green parts stay unshifted because they are added before the shift; only this
        // one carries the rounding half.
        y.cbG[i] = -22553 * d + 32768;
        y.crG[i] = -46801 * d;
        y.cbB[i] = (116130 * d + 32768) >> 16;
    }
    return y;
}
constexpr YccTables ycc = MakeYccTables();
} // namespace

void ConvertRowsRGBToGray(const RowSpan& s)
{
    ForEachPixel(s, [](const uint8_t* p, uint8_t* d) { *d = GrayOfRGB(p); });
}

void ConvertRowsGrayToRGB(const RowSpan& s)
{
    ForEachPixel(s, [](const uint8_t* p, uint8_t* d) { d[0] = d[1] = d[2] = *p; });
}

void SwapRowsRGBBGR(const RowSpan& s)
{
    ForEachPixel(s, [](const uint8_t* p, uint8_t* d) {
        // All three samples are read before any is written, so a row can be swapped in place.
        const uint8_t r = p[0], g = p[1], b = p[2];
        d[0] = b;
        d[1] = g;
        d[2] = r;
    });
}

// Hue runs from 0 to 251, 42 steps for each sixth of the circle, so that it fits a byte. For 200,
// 50, 100: delta is 150, saturation 191, and hue -14, which wraps to 238.
void ConvertRowsRGBToHSV(const RowSpan& s)
{
    ForEachPixel(s, [](const uint8_t* p, uint8_t* d) {
        const int R = p[0], G = p[1], B = p[2];
        const int max = std::max({R, G, B});
        const int min = std::min({R, G, B});
        const int delta = max - min;
        int h = 0, sat = 0;
        if (max != 0) {
            sat = (255 * delta + max / 2) / max;
            // Saturation is 0 only when delta is 0, so this also guards the division by delta;
            // grays keep hue 0.
            if (sat != 0) {
                int half = delta / 2;
                int diff, offset;
                if (R == max) {
                    diff = G - B;
                    offset = 0;
                } else if (G == max) {
                    diff = B - R;
                    offset = 84;
                } else {
                    diff = R - G;
                    offset = 168;
                }
                // Integer division truncates towards zero, so the rounding half must take the sign
                // of diff.
                if (diff < 0)
                    half = -half;
                h = (42 * diff + half) / delta + offset;
                if (offset == 0 && h < 0)
                    h += 252;
            }
        }
        d[0] = uint8_t(h);
        d[1] = uint8_t(sat);
        d[2] = uint8_t(max);
    });
}

void ConvertRowsHSVToRGB(const RowSpan& s)
{
    ForEachPixel(s, [](const uint8_t* p, uint8_t* d) {
        int H = p[0];
        const int S = p[1], V = p[2];
        int R, G, B;
        if (S == 0) {
            R = G = B = V;
        } else {
            // Bytes 252 to 255 lie past the full circle and wrap to 0 to 3, which keeps k within 0
            // to 5.
            if (H >= 252)
                H -= 252;
            const int k = H / 42;
            const int f = H - 42 * k;
            const int pp = (V * (255 - S) + 128) / 255;
            // 10710 is 42 * 255, the common scale of f and S, and 5355 is its half for rounding. H
            // 238, S 191, V 200 give k 5, f 28, pp 50 and q 100, which is 200, 50, 100 again.
            const int q = ((10710 - f * S) * V + 5355) / 10710;
            const int t = ((10710 - (42 - f) * S) * V + 5355) / 10710;
            switch (k) {
            case 0: R = V, G = t, B = pp; break;
            case 1: R = q, G = V, B = pp; break;
            case 2: R = pp, G = V, B = t; break;
            case 3: R = pp, G = q, B = V; break;
            case 4: R = t, G = pp, B = V; break;
            default: R = V, G = pp, B = q; break;
            }
        }
        d[0] = uint8_t(R);
        d[1] = uint8_t(G);
        d[2] = uint8_t(B);
    });
}

void ConvertRowsIndexedToRGB(const RowSpan& s, const GQPalette& palette)
{
    // A full table of 256 means that no index byte can run past it.
    GQColour lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = palette.Entry(i);
    ForEachPixel(s, [&](const uint8_t* p, uint8_t* d) {
        const GQColour c = lookup[*p];
        d[0] = c.red;
        d[1] = c.green;
        d[2] = c.blue;
    });
}

// The leftmost pixel is the top bit. The buffers must not overlap, as the output grows to one byte
// a pixel and would cover bits still to be read.
void UnpackBilevelRows(const RowSpan& s)
{
    for (int r = 0; r < s.rows; ++r) {
        const uint8_t* src = s.src + std::ptrdiff_t(r) * s.srcStride;
        uint8_t* dst = s.dst + std::ptrdiff_t(r) * s.dstStride;
        for (int c = 0; c < s.cols; ++c)
            dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
    }
}

void PackBilevelRows(const RowSpan& s)
{
    for (int r = 0; r < s.rows; ++r) {
        const uint8_t* src = s.src + std::ptrdiff_t(r) * s.srcStride;
        uint8_t* dst = s.dst + std::ptrdiff_t(r) * s.dstStride;
        uint8_t byte = 0;
        int c = 0;
        for (; c < s.cols; ++c) {
            // Exactly 128 counts as black.
            if (src[c] > 128)
                byte |= uint8_t(0x80 >> (c & 7));
            if ((c & 7) == 7) {
                dst[c >> 3] = byte;
                byte = 0;
            }
        }
        // A width that is no multiple of 8 leaves a part byte: with 10 columns the last two pixels
        // take its top two bits and the rest are 0.
        if (c & 7)
            dst[c >> 3] = byte;
    }
}

void ConvertRowsRGBToYCC(const RowSpan& s)
{
    ForEachPixel(s, [](const uint8_t* p, uint8_t* d) {
        const int R = p[0], G = p[1], B = p[2];
        const int Y = (ycc.t[0][R] + ycc.t[1][G] + ycc.t[2][B]) >> 16;
        const int Cb = (ycc.t[3][R] + ycc.t[4][G] + ycc.t[5][B]) >> 16;
        const int Cr = (ycc.t[5][R] + ycc.t[6][G] + ycc.t[7][B]) >> 16;
        d[0] = uint8_t(Y);
        d[1] = uint8_t(Cb);
        d[2] = uint8_t(Cr);
    });
}

void ConvertRowsYCCToRGB(const RowSpan& s)
{
    const uint8_t* clamp = ClampTable();
    ForEachPixel(s, [clamp](const uint8_t* p, uint8_t* d) {
        const int Y = p[0], Cb = p[1], Cr = p[2];
        // The index can run from -227 to 480, so clamp has to point inside its table, with entries
        // before it.
        const int R = clamp[Y + ycc.crR[Cr]];
        const int G = clamp[Y + ((ycc.cbG[Cb] + ycc.crG[Cr]) >> 16)];
        const int B = clamp[Y + ycc.cbB[Cb]];
        d[0] = uint8_t(R);
        d[1] = uint8_t(G);
        d[2] = uint8_t(B);
    });
}

// The output stays one byte a pixel; packing into bits is a separate step. The image row y + r is
// passed on so that a pattern can keep its phase between calls.
bool DitherRowsToBilevel(const RowSpan& s, GQDither* ditherer, int y)
{
    if (!ditherer)
        return false;
    ditherer->End();
    ditherer->Init(s.cols, nullptr, nullptr);
    for (int r = 0; r < s.rows; ++r) {
        uint8_t* dst = s.dst + std::ptrdiff_t(r) * s.dstStride;
        // Ditherers work in place, so the row is copied first and the source is kept; memmove also
        // allows both to be the same row.
        std::memmove(dst, s.src + std::ptrdiff_t(r) * s.srcStride, s.cols);
        ditherer->DitherRows(dst, s.cols, s.srcStride, y + r, 1);
    }
    return true;
}

bool DitherRowsToIndexed(const RowSpan& s, GQDither* ditherer, GQPalette& palette, int y)
{
    if (!ditherer || palette.Count() <= 0)
        return false;
    ditherer->End();
    // The map must exist before Init, which is handed the pointer.
    if (!palette.InverseMap() && !palette.BuildInverseMap())
        return false;
    ditherer->Init(s.cols, palette.InverseMap(), palette.Entries());
    // A packed RGB row lets source and destination have any pixel step. The ditherer leaves its
    // indices in the first cols bytes of it.
    auto* work = static_cast<uint8_t*>(platform::Allocate(std::size_t(s.cols) * 3));
    if (!work)
        return false;
    for (int r = 0; r < s.rows; ++r) {
        const uint8_t* src = s.src + std::ptrdiff_t(r) * s.srcStride;
        uint8_t* dst = s.dst + std::ptrdiff_t(r) * s.dstStride;
        for (int c = 0; c < s.cols; ++c)
            std::memcpy(work + 3 * c, src + std::ptrdiff_t(c) * s.srcStep, 3);
        ditherer->DitherRows(work, s.cols, s.cols * 3, y + r, 1);
        for (int c = 0; c < s.cols; ++c)
            dst[std::ptrdiff_t(c) * s.dstStep] = work[c];
    }
    platform::Release(work);
    return true;
}
