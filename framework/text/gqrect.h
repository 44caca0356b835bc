#pragma once
// Rectangles and points of signed 16-bit coordinates: every image coordinate
// and size in the main program has this width. Right and bottom are exclusive.
// Arithmetic wraps at 16 bits, like the stored values it mirrors.
#include <cstdint>

struct GQPoint {
    int16_t x = 0;
    int16_t y = 0;
};

struct GQRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return top >= bottom || left >= right; }
    bool Equals(const GQRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool ContainsPoint(GQPoint p) const { return Contains(p.x, p.y); }

    void Offset(int dx, int dy);
    void Inflate(int dx, int dy);
    void Deflate(int dx, int dy) { Inflate(-dx, -dy); }
    // Keeps the intersection (possibly empty); 1 when it is not empty, else 0.
    int Intersect(const GQRect& other);
    int SetIntersection(const GQRect& a, const GQRect& b);
    void Normalize();
    // Moves the rectangle, keeping its size, to the reference: mode 1 start, 2 centre,
    // 3 end, other: no move along that axis. 0 when either rectangle is empty.
    int AlignTo(const GQRect& reference, int horizontal, int vertical);
    // Shrinks the rectangle to the ratio rw : rh, keeping left and top.
    void FitAspect(int rw, int rh);
};
