#pragma once
// The base of the non-separable n x n kernels: a bias added to every
// weighted sum before it is clamped to a byte.
#include "pixeltables.h"

#include <cstdint>

class GQFilternxn {
public:
    GQFilternxn() : clamp_(ClampTable()) {}
    virtual ~GQFilternxn() = default;
    virtual void SetBias(int16_t value) { bias_ = value; }

protected:
    const uint8_t* clamp_;
    int16_t bias_ = 0;
};
