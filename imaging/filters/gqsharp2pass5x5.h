#pragma once
// Sharpening against the 5-tap two-pass blur (amount 100, threshold 0 to start).
#include "gqblur2pass.h"
#include "gqsharpfilter.h"

class GQSharp2Pass5x5 : public GQSharpFilter {
public:
    GQSharp2Pass5x5() : GQSharpFilter(&blur_) {}
    int16_t GetKernelSize() override { return 5; }

private:
    GQBlur2Pass5x5 blur_;
};
