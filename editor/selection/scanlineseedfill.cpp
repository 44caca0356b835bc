/*
 * Fills the region connected to a seed by working through a stack of segments. A segment names a
 * stretch of cells and the direction of the row to scan next; scanning fetches that row, fills the
 * runs that touch the stretch, pushes segments for the rows they may lead to and stores the row.
 * Each segment fetches its row anew, so no row pointer is kept from one segment to the next.
 */
#include "scanlineseedfill.h"

#include "platform/system/memory.h"

namespace {

struct Segment {
    int16_t y;
    int16_t left;
    int16_t right;
    int16_t dy;
};

class SegmentStack {
public:
    explicit SegmentStack(const GQRect& window) : window_(window) {}
    ~SegmentStack() { platform::Release(segments_); }
    SegmentStack(const SegmentStack&) = delete;
    SegmentStack& operator=(const SegmentStack&) = delete;

    bool Reserve(int capacity)
    {
        auto* grown = static_cast<Segment*>(platform::Reallocate(segments_, sizeof(Segment) * std::size_t(capacity)));
        if (!grown)
            return false;
        segments_ = grown;
        capacity_ = capacity;
        return true;
    }
    // False only when the stack cannot grow; a segment whose next row lies
    // outside the window is not kept.
    bool Push(int y, int left, int right, int dy)
    {
        if (y + dy < window_.top || y + dy >= window_.bottom)
            return true;
        // Doubling needs a non-zero start, which the fill's Reserve(1000) gives: 1000, 2000, 4000.
        if (count_ == capacity_ && !Reserve(capacity_ * 2))
            return false;
        segments_[count_++] = Segment{int16_t(y), int16_t(left), int16_t(right), int16_t(dy)};
        return true;
    }
    bool Pop(Segment& segment)
    {
        if (count_ == 0)
            return false;
        segment = segments_[--count_];
        return true;
    }

private:
    GQRect window_;
    Segment* segments_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};

} // namespace

int ScanlineSeedFill(SeedFillRows& rows, GQPoint seed, const GQRect& window, uint8_t testMask, uint8_t setValue)
{
    if (!window.ContainsPoint(seed))
        return 0;
    SegmentStack stack(window);
    if (!stack.Reserve(1000))
        return 3;
    // The second segment comes off the stack first and scans the seed's own row. The first scans
    // row seed.y + 1 from the seed's column, and is dropped when that row is outside the window.
    if (!stack.Push(seed.y, seed.x, seed.x, 1) || !stack.Push(seed.y + 1, seed.x, seed.x, -1))
        return 3;
    Segment s;
    while (stack.Pop(s)) {
        const int y = s.y + s.dy;
        const int dy = s.dy;
        const int x1 = s.left;
        const int x2 = s.right;
        uint8_t* row = rows.FetchRow(y);
        // A cell just filled must fail this test, so setValue may share no bit with testMask.
        auto fillable = [&](int x) { return (row[x] & testMask) != 0; };
        int x = x1;
        while (x >= window.left && fillable(x)) {
            row[x] = setValue;
            --x;
        }
        int start = x + 1;
        bool skip = x >= x1;
        if (skip) {
            x = x1;
        } else {
            // Cells beyond the parent stretch may lead back past it. With parent 5 to 8 and cells
            // 3 to 10 fillable, this pushes 3 to 4 backwards; below, 3 to 10 goes onwards and 9 to
            // 10 backwards.
            if (start < x1 && !stack.Push(y, start, x1 - 1, -dy))
                return 3;
            x = x1 + 1;
        }
        do {
            if (!skip) {
                while (x < window.right && fillable(x)) {
                    row[x] = setValue;
                    ++x;
                }
                if (!stack.Push(y, start, x - 1, dy))
                    return 3;
                if (x > x2 + 1 && !stack.Push(y, x2 + 1, x - 1, -dy))
                    return 3;
            }
            skip = false;
            ++x;
            while (x <= x2 && !fillable(x))
                ++x;
            start = x;
        } while (x <= x2);
        if (int r = rows.StoreRow(y))
            return r;
    }
    return 0;
}
