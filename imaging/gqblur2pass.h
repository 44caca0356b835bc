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
