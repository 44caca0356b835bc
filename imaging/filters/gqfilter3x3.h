#pragma once
// A 3 x 3 kernel of nine 16.16 fixed-point tables (row-major, above-left
// first); the sum plus the bias is clamped to a byte.
#include "gqfilternxn.h"

class GQFilter3x3 : public GQFilternxn {
public:
    // Identity: 1 at the centre.
    GQFilter3x3();
    // Nine weights, row-major; entry i of table j = trunc(i * 65536 * weights[j]).
    void SetWeights(const double* weights);
    // dst[i] from the 3 x 3 neighbourhood of centre[i]; rows are pointers to
    // the same column of the row above, the row itself and the row below.
    void ApplyGray(uint8_t* dst, const uint8_t* above, const uint8_t* centre, const uint8_t* below, int count) const;
    void ApplyRGB(uint8_t* dst, const uint8_t* above, const uint8_t* centre, const uint8_t* below, int count) const;

private:
    void Apply(uint8_t* dst, const uint8_t* above, const uint8_t* centre, const uint8_t* below, int bytes,
               int step) const;

    int32_t table_[9][256];
};
