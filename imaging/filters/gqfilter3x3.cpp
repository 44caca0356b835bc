/*
 * Applies a 3 x 3 kernel by table look-up; gray and RGB share one byte loop and differ in the
 * distance to the side neighbours.
 */
#include "gqfilter3x3.h"

GQFilter3x3::GQFilter3x3()
{
    const double identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    SetWeights(identity);
}

void GQFilter3x3::SetWeights(const double* weights)
{
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 256; ++i)
            table_[j][i] = int32_t(double(i) * 65536.0 * weights[j]);
}

void GQFilter3x3::ApplyGray(uint8_t* dst, const uint8_t* above, const uint8_t* centre, const uint8_t* below,
                            int count) const
{
    Apply(dst, above, centre, below, count, 1);
}

void GQFilter3x3::ApplyRGB(uint8_t* dst, const uint8_t* above, const uint8_t* centre, const uint8_t* below,
                           int count) const
{
    Apply(dst, above, centre, below, 3 * count, 3);
}

void GQFilter3x3::Apply(uint8_t* dst, const uint8_t* above, const uint8_t* centre, const uint8_t* below, int bytes,
                        int step) const
{
    const uint8_t* rows[3] = {above, centre, below};
    // Each row must be readable one pixel before and after the span, and dst must not be one of
    // them, as later bytes still read i - step.
    for (int i = 0; i < bytes; ++i) {
        int32_t s = 0;
        for (int r = 0; r < 3; ++r) {
            s += table_[3 * r][rows[r][i - step]];
            s += table_[3 * r + 1][rows[r][i]];
            s += table_[3 * r + 2][rows[r][i + step]];
        }
        // The shift drops the fraction first, so the bias counts whole levels: 200 under the
        // identity with bias 10 gives 210.
        dst[i] = clamp_[(s >> 16) + bias_];
    }
}
