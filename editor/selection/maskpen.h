#pragma once
// Draws the edges of a selection polygon into a mask: axis-parallel lines
// and hard lines (Bresenham) with the pen value, or anti-aliased lines whose
// pixels take intensities by their distance from the ideal line, brighter
// where the pixels beside a run's ends already lie inside the shape.
#include <cstdint>

class MaskPen {
public:
    using Plot = void (*)(int x, int y, uint8_t value, void* context);
    using Test = uint8_t (*)(int x, int y, void* context);

    MaskPen(Plot plot, Test test, void* context, uint8_t value)
        : plot_(plot), test_(test), context_(context), value_(value)
    {
    }

    // Both end points included; soft with run mode draws anti-aliased
    // (axis-parallel lines always take the pen value).
    void LineTo(int x0, int y0, int x1, int y1, bool soft, bool runMode);

    // The two intensity curves by distance in 1/16384 pixel.
    static uint8_t IntensityA(int32_t distance);
    static uint8_t IntensityB(int32_t distance);

private:
    struct Walk;
    void Hard(int x0, int y0, int x1, int y1);
    void Soft(int x0, int y0, int x1, int y1);
    // One run of an anti-aliased line from (x, y): square steps while the
    // decision stays negative, at most `limit` pixels. The pixels walked.
    int DrawRun(Walk& walk, int limit);
    bool Inside(int x, int y) const { return test_(x, y, context_) != 0; }

    Plot plot_;
    Test test_;
    void* context_;
    uint8_t value_;
};
