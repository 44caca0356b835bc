#pragma once
// Separable kernels of 3, 5, 7 or 9 taps: one table of 256 16.16 fixed-point
// products per tap, so that a filtered byte costs one look-up and one add a
// tap. The weights sum to 1, so sums need no clamping. RGB pixels are three
// independent bytes, so the RGB forms are the gray ones over three times the
// bytes with neighbours a pixel (three bytes) apart.
#include <cstdint>
#include <cstring>

template <int Taps>
struct GQKernel {
    static_assert(Taps % 2 == 1);
    static constexpr int Half = Taps / 2;

    // Identity: 1 at the centre tap.
    GQKernel()
    {
        double w[Taps] = {};
        w[Half] = 1;
        SetWeights(w);
    }
    // Entry i of table j = trunc(i * 65536 * weights[j]).
    void SetWeights(const double* weights)
    {
        for (int j = 0; j < Taps; ++j)
            for (int i = 0; i < 256; ++i)
                table[j][i] = int32_t(double(i) * 65536.0 * weights[j]);
        equalOuterTaps_ = true;
        for (int j = 1; j < Taps; ++j)
            if (j != Half && std::memcmp(table[j], table[0], sizeof table[0]) != 0)
                equalOuterTaps_ = false;
        for (int i = 0; i < 256; ++i)
            centreLessOuter[i] = table[Half][i] - table[0][i];
    }
    // Every tap but the centre has the same table: sums over a window can
    // then slide (add the entering tap, drop the leaving one, correct the
    // centre by centreLessOuter), which gives the same integers with fewer
    // look-ups.
    bool HasEqualOuterTaps() const { return equalOuterTaps_; }

    // dst[i] = (sum over j of table[j][p[j][i]]) >> 16. dst may be p[0].
    void SumGray(uint8_t* dst, const uint8_t* const* p, int count) const { Sum(dst, p, count); }
    void SumRGB(uint8_t* dst, const uint8_t* const* p, int count) const { Sum(dst, p, 3 * count); }
    // One row: the taps are the centre's neighbours, -Half .. +Half pixels.
    void RowGray(uint8_t* dst, const uint8_t* centre, int count) const { Row(dst, centre, count, 1); }
    void RowRGB(uint8_t* dst, const uint8_t* centre, int count) const { Row(dst, centre, count, 3); }

    int32_t table[Taps][256];
    int32_t centreLessOuter[256]; // table[Half][i] - table[0][i]

private:
    bool equalOuterTaps_ = false;

    void Sum(uint8_t* dst, const uint8_t* const* p, int bytes) const
    {
        const uint8_t* q[Taps];
        for (int j = 0; j < Taps; ++j)
            q[j] = p[j];
        for (int i = 0; i < bytes; ++i) {
            int32_t s = 0;
            for (int j = 0; j < Taps; ++j)
                s += table[j][q[j][i]];
            dst[i] = uint8_t(s >> 16);
        }
    }
    void Row(uint8_t* dst, const uint8_t* centre, int count, int bytesPerPixel) const
    {
        const uint8_t* p[Taps];
        for (int j = 0; j < Taps; ++j)
            p[j] = centre + bytesPerPixel * (j - Half);
        Sum(dst, p, count * bytesPerPixel);
    }
};

using GQKernel3 = GQKernel<3>;
using GQKernel5 = GQKernel<5>;
using GQKernel7 = GQKernel<7>;
using GQKernel9 = GQKernel<9>;
