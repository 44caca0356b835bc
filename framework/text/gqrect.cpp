/*
 * Moves, intersects and fits rectangles in place. Edges are computed as int and cut back to 16
 * bits by Wrap, so 32767 + 1 becomes -32768 instead of stopping at the limit.
 */
#include "gqrect.h"

#include <algorithm>

namespace {
int16_t Wrap(int v) { return static_cast<int16_t>(v); }
} // namespace

void GQRect::Offset(int dx, int dy)
{
    left = Wrap(left + dx);
    right = Wrap(right + dx);
    top = Wrap(top + dy);
    bottom = Wrap(bottom + dy);
}

void GQRect::Inflate(int dx, int dy)
{
    left = Wrap(left - dx);
    top = Wrap(top - dy);
    right = Wrap(right + dx);
    bottom = Wrap(bottom + dy);
}

// Rectangles that do not meet leave crossed edges: 0..10 with 20..30 gives left 20 and right 10,
// which IsEmpty reports as empty.
int GQRect::Intersect(const GQRect& o)
{
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
    return IsEmpty() ? 0 : 1;
}

int GQRect::SetIntersection(const GQRect& a, const GQRect& b)
{
    *this = a;
    return Intersect(b);
}

void GQRect::Normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

int GQRect::AlignTo(const GQRect& ref, int horizontal, int vertical)
{
    if (IsEmpty() || ref.IsEmpty())
        return 0;
    // The size is taken before left and top move, because Width and Height are computed from the
    // edges.
    int w = Width();
    int h = Height();
    switch (horizontal) {
    case 1: left = ref.left; break;
    case 2: left = Wrap((ref.left + ref.right) / 2 - w / 2); break;
    case 3: left = Wrap(ref.right - w); break;
    default: break;
    }
    right = Wrap(left + w);
    switch (vertical) {
    case 1: top = ref.top; break;
    case 2: top = Wrap((ref.top + ref.bottom) / 2 - h / 2); break;
    case 3: top = Wrap(ref.bottom - h); break;
    default: break;
    }
    bottom = Wrap(top + h);
    return 1;
}

void GQRect::FitAspect(int rw, int rh)
{
    int width = Width();
    int height = Height();
    if (rw <= 0 || rh <= 0 || height <= 0)
        return; // no ratio to fit to
    double r = static_cast<double>(rw) / rh;
    double c = static_cast<double>(width) / height;
    // A 200 x 100 rectangle fitted to 1 : 1 has r = 1 below c = 2, so its width drops to 100;
    // fitted to 4 : 1 it keeps 200 and the height drops to 50.
    int newWidth = r < c ? static_cast<int>(height * r + 0.5) : width;
    if (newWidth < 2)
        newWidth = 1;
    int newHeight = static_cast<int>(newWidth / r + 0.5);
    if (newHeight < 2)
        newHeight = 1;
    // Rounding and the minimum of 1 must not make the rectangle larger than it was.
    newWidth = std::min(newWidth, width);
    newHeight = std::min(newHeight, height);
    right = Wrap(left + newWidth);
    bottom = Wrap(top + newHeight);
}
