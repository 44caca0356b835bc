/*
 * Checks the rectangle arithmetic: containment, intersection, resizing, moving, alignment and
 * fitting to a ratio. R narrows int arguments to the 16-bit fields, and ExpectRect compares the
 * four edges one by one, so a failure names the edge that is off.
 */
#include "gqrect.h"

#include <gtest/gtest.h>

namespace {
GQRect R(int l, int t, int r, int b)
{
    return GQRect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                  static_cast<int16_t>(b)};
}
void ExpectRect(const GQRect& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}
} // namespace

TEST(GQRect, ContainsIsHalfOpen)
{
    GQRect r = R(10, 10, 20, 20);
    EXPECT_TRUE(r.Contains(10, 10));
    EXPECT_TRUE(r.Contains(19, 19));
    EXPECT_FALSE(r.Contains(20, 15));
    EXPECT_FALSE(r.ContainsPoint(GQPoint{15, 20}));
}

TEST(GQRect, IntersectKeepsTheEmptyResult)
{
    GQRect a = R(0, 0, 10, 10);
    EXPECT_EQ(a.Intersect(R(20, 20, 30, 30)), 0);
    // The larger left and top and the smaller right and bottom are stored even without an overlap,
    // which leaves left 20 beyond right 10.
    ExpectRect(a, 20, 20, 10, 10);

    GQRect b;
    EXPECT_EQ(b.SetIntersection(R(0, 0, 10, 10), R(5, -5, 15, 5)), 1);
    ExpectRect(b, 5, 0, 10, 5);
}

TEST(GQRect, InflateDeflateOffsetNormalize)
{
    GQRect r = R(10, 10, 20, 20);
    r.Inflate(2, 3);
    ExpectRect(r, 8, 7, 22, 23);
    r.Deflate(2, 3);
    ExpectRect(r, 10, 10, 20, 20);
    r.Offset(-15, 5);
    ExpectRect(r, -5, 15, 5, 25);
    GQRect n = R(10, 5, 0, 20);
    n.Normalize();
    ExpectRect(n, 0, 5, 10, 20);
    GQRect w = R(32760, 0, 32767, 1);
    w.Offset(10, 0); // 16-bit wrap, as stored
    // 32760 + 10 is 32770, and 32770 - 65536 is -32766.
    EXPECT_EQ(w.left, -32766);
}

TEST(GQRect, AlignTo)
{
    GQRect r = R(0, 0, 10, 4);
    EXPECT_EQ(r.AlignTo(R(0, 0, 101, 51), 2, 2), 1);
    // Mode 2 centres and rounds down: (101 - 10) / 2 is 45 and (51 - 4) / 2 is 23.
    ExpectRect(r, 45, 23, 55, 27);
    EXPECT_EQ(r.AlignTo(R(0, 0, 101, 51), 3, 1), 1);
    ExpectRect(r, 91, 0, 101, 4);
    // A target without width is refused, and the rectangle stays where it was.
    EXPECT_EQ(r.AlignTo(R(5, 5, 5, 9), 1, 1), 0);
    ExpectRect(r, 91, 0, 101, 4);
}

TEST(GQRect, FitAspect)
{
    struct Case {
        int w, h, rw, rh, ew, eh;
    } cases[] = {{200, 100, 4, 3, 133, 100}, {100, 200, 4, 3, 100, 75}, {1, 1, 4, 3, 1, 1}, {100, 100, 0, 3, 100, 100}};
    for (const Case& c : cases) {
        GQRect r = R(3, 4, 3 + c.w, 4 + c.h);
        // The box only shrinks: 200x100 at 4:3 becomes 100 * 4 / 3 = 133 wide. A side does not
        // fall below 1, and a ratio with a zero leaves the size alone.
        r.FitAspect(c.rw, c.rh);
        EXPECT_EQ(r.left, 3);
        EXPECT_EQ(r.top, 4);
        EXPECT_EQ(r.Width(), c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(r.Height(), c.eh) << c.w << "x" << c.h;
    }
}
