#pragma once
// The two-pass blurs: a separable kernel run down the columns of the band
// (in place, across the band's whole width) and then along each row. Table
// truncation loses up to a level a pass: 255 comes out as 253 from the 3-,
// 7- and 9-tap blurs (255 from the 5-tap one), 128 as 126 from all four.
#include "gqkernel.h"
#include "gqsmoothfilter.h"

template <int Taps>
class GQBlur2Pass : public GQSmoothFilter {
public:
    int16_t GetKernelSize() override { return Taps; }
    void FilterRGB(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride, int32_t srcStride) override
    {
        Filter(dst, band, width, rows, dstStride, srcStride, 3);
    }
    void FilterGray(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride,
                    int32_t srcStride) override
    {
        Filter(dst, band, width, rows, dstStride, srcStride, 1);
    }
    GQKernel<Taps>& Kernel() { return kernel_; }

protected:
    explicit GQBlur2Pass(const double (&weights)[Taps]) { kernel_.SetWeights(weights); }

private:
    void Filter(uint8_t* dst, uint8_t* band, int width, int rows, int32_t dstStride, int32_t srcStride,
                int bytesPerPixel)
    {
        if (Taps >= 5 && kernel_.HasEqualOuterTaps()) {
            SlideDown(band, (width + Taps - 1) * bytesPerPixel, rows, srcStride);
            for (int r = 0; r < rows; ++r) {
                if (bytesPerPixel == 3)
                    SlideAlong<3>(dst + r * dstStride, band + r * srcStride, width);
                else
                    SlideAlong<1>(dst + r * dstStride, band + r * srcStride, width);
            }
            return;
        }
        constexpr int h = Taps / 2;
        const uint8_t* p[Taps];
        for (int r = 0; r < rows; ++r) {
            for (int j = 0; j < Taps; ++j)
                p[j] = band + (r + j) * srcStride;
            if (bytesPerPixel == 3)
                kernel_.SumRGB(band + r * srcStride, p, width + Taps - 1);
            else
                kernel_.SumGray(band + r * srcStride, p, width + Taps - 1);
        }
        for (int r = 0; r < rows; ++r) {
            const uint8_t* centre = band + r * srcStride + h * bytesPerPixel;
            if (bytesPerPixel == 3)
                kernel_.RowRGB(dst + r * dstStride, centre, width);
            else
                kernel_.RowGray(dst + r * dstStride, centre, width);
        }
    }

    // The vertical pass by sliding sums, column by column, in place: row r
    // is read (leaving the window) before it is overwritten.
    void SlideDown(uint8_t* band, int bytes, int rows, int32_t stride)
    {
        constexpr int h = Taps / 2;
        const int32_t* outer = kernel_.table[0];
        const int32_t* centre = kernel_.centreLessOuter;
        for (int i = 0; i < bytes; ++i) {
            int32_t window = 0;
            for (int k = 0; k < Taps - 1; ++k)
                window += outer[band[k * stride + i]];
            for (int r = 0; r < rows; ++r) {
                uint8_t* p = band + r * stride + i;
                window += outer[p[(Taps - 1) * stride]];
                const uint8_t middle = p[h * stride];
                const int32_t sum = window + centre[middle];
                window -= outer[*p];
                *p = uint8_t(sum >> 16);
            }
        }
    }
    // The horizontal pass of one row by sliding sums, a sum per channel.
    template <int N>
    void SlideAlong(uint8_t* dst, const uint8_t* src, int width)
    {
        constexpr int h = Taps / 2;
        const int32_t* outer = kernel_.table[0];
        const int32_t* centre = kernel_.centreLessOuter;
        int32_t window[N] = {};
        for (int k = 0; k < Taps - 1; ++k)
            for (int c = 0; c < N; ++c)
                window[c] += outer[src[k * N + c]];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < N; ++c) {
                window[c] += outer[src[(x + Taps - 1) * N + c]];
                const uint8_t middle = src[(x + h) * N + c];
                dst[x * N + c] = uint8_t((window[c] + centre[middle]) >> 16);
                window[c] -= outer[src[x * N + c]];
            }
    }

    GQKernel<Taps> kernel_;
};

class GQBlur2Pass3x3 : public GQBlur2Pass<3> {
public:
    GQBlur2Pass3x3() : GQBlur2Pass<3>({0.33, 0.34, 0.33}) {}
};

class GQBlur2Pass5x5 : public GQBlur2Pass<5> {
public:
    GQBlur2Pass5x5() : GQBlur2Pass<5>({0.2, 0.2, 0.2, 0.2, 0.2}) {}
};

class GQBlur2Pass7x7 : public GQBlur2Pass<7> {
public:
    GQBlur2Pass7x7() : GQBlur2Pass<7>({0.14, 0.14, 0.14, 0.16, 0.14, 0.14, 0.14}) {}
};

class GQBlur2Pass9x9 : public GQBlur2Pass<9> {
public:
    GQBlur2Pass9x9() : GQBlur2Pass<9>({0.11, 0.11, 0.11, 0.11, 0.12, 0.11, 0.11, 0.11, 0.11}) {}
};
