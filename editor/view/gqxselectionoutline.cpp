/*
 * Turns an image's mask plane into the edge pixels of its selection and puts them on the view. Two
 * caches lie between: Build reads the mask into runs of edge pixels for one zoom, and Render sets
 * those runs as bits for one placement and visible area. Draw refills whichever cache no longer
 * fits, then blits the occupied blocks; Erase relies on what the last Draw left behind. Draw does
 * not notice a changed mask, so Reset has to drop the table first. A selection that fills its
 * bounds needs no bitmap and is drawn as a frame.
 */
#include "gqxselectionoutline.h"

#include "gqximageview.h"

#include "framework/display/feedbackdrawing.h"
#include "framework/display/patternblitter.h"
#include "imaging/image/gqximage.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFirstCapacity = 512;

// 64 is a multiple of both block sides, so a bitmap rounded up to it divides into whole 32 x 8
// blocks: 65 gives 128, 64 stays 64.
int RoundUp64(int v) { return (v + 63) / 64 * 64; }

// Saturates instead of wrapping: 40000 becomes 32767, not a negative coordinate.
int16_t To16(int v) { return static_cast<int16_t>(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); }

} // namespace

GQXSelectionOutline::~GQXSelectionOutline() { Reset(); }

void GQXSelectionOutline::Reset()
{
    FreeTable();
    FreeBitmap();
    valid_ = false;
    allSelected_ = false;
}

void GQXSelectionOutline::FreeTable()
{
    platform::Release(heads_);
    platform::Release(runs_);
    heads_ = nullptr;
    runs_ = nullptr;
    capacity_ = used_ = 0;
    rows_ = columns_ = 0;
}

void GQXSelectionOutline::FreeBitmap()
{
    platform::Release(bitmap_);
    bitmap_ = nullptr;
    area_ = outline_ = GQRect{};
}

std::vector<GQXSelectionOutline::Run> GQXSelectionOutline::RowRuns(int row) const
{
    std::vector<Run> runs;
    if (!heads_ || row < 0 || row >= rows_)
        return runs;
    // Links hold index + 1, so 0 can end the chain while run 0 stays reachable.
    for (uint32_t i = heads_[row]; i; i = runs_[i - 1].next)
        runs.push_back(runs_[i - 1]);
    return runs;
}

// last carries the index + 1 of the row's latest run between calls. The caller sets it to 0 at the
// start of a row, which makes the next run the row's head.
bool GQXSelectionOutline::AddRun(int row, uint32_t& last, uint16_t edges, int first, int end)
{
    if (used_ == capacity_) {
        // Doubling keeps a large outline linear in its runs.
        const uint32_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
        // The result goes into a local first: on null, runs_ and capacity_ keep their values and
        // Build frees the table.
        auto* grown = static_cast<Run*>(platform::Reallocate(runs_, std::size_t(capacity) * sizeof(Run)));
        if (!grown)
            return false;
        runs_ = grown;
        capacity_ = capacity;
    }
    runs_[used_] = Run{edges, first, end, 0};
    ++used_;
    if (last)
        runs_[last - 1].next = used_;
    else
        heads_[row] = used_;
    last = used_;
    return true;
}

int GQXSelectionOutline::Build(GQXImageView& view, GQXImage* image)
{
    FreeTable();
    FreeBitmap();
    valid_ = false;
    view.GetZoom(num_, den_);
    // Equal terms such as 2:2 are stored as 1:1; Draw reduces the view's zoom the same way before
    // comparing, or it would rebuild at every call.
    if (num_ == den_)
        num_ = den_ = 1;
    GQRect bounds;
    image->GetSelectionBounds(&bounds);
    bounds.Intersect(image->Bounds());
    bounds_ = bounds;
    // Assumed until readRow meets an unset mask byte inside the bounds. The answer is final once
    // the last row has been read.
    allSelected_ = true;
    if (bounds.IsEmpty()) {
        valid_ = true;
        return 0;
    }
    // Zoomed out by n, rows and columns go in groups of n; a last partial
    // group is folded into the last display row or column.
    const int group = num_ < den_ ? den_ / num_ : 1;
    const int width = bounds.Width(), height = bounds.Height();
    columns_ = std::max(1, width / group);
    rows_ = std::max(1, height / group);
    // Zeroed memory matters here: a head of 0 means that the row has no runs.
    heads_ = static_cast<uint32_t*>(platform::AllocateZeroed(std::size_t(rows_) * sizeof(uint32_t)));
    std::vector<uint8_t> source;
    std::vector<uint8_t> rows[3];
    try {
        // The last display row can hold up to 2 * group - 1 picture rows, hence room for two
        // groups.
        source.resize(std::size_t(width) * (group + group));
        for (auto& r : rows)
            r.assign(std::size_t(columns_) + 2, 0);
    } catch (const std::bad_alloc&) {
        FreeTable();
        return 3;
    }
    if (!heads_) {
        FreeTable();
        return 3;
    }
    // Reads display row r into out (with an empty cell at both ends); false when the read fails.
    auto readRow = [&](int r, std::vector<uint8_t>& out) {
        std::fill(out.begin(), out.end(), 0);
        // Rows outside the bounds read as unselected, so selected pixels on the border of the
        // bounds get an edge there.
        if (r < 0 || r >= rows_)
            return true;
        const int top = bounds.top + r * group;
        // With height 10 and group 4 there are two display rows: the first covers picture rows 0
        // to 3, the second 4 to 9.
        const int bottom = r == rows_ - 1 ? bounds.bottom : top + group;
        const GQRect rect{bounds.left, To16(top), bounds.right, To16(bottom)};
        if (image->ReadRect(source.data(), width, &rect, ChannelMaskPlane, 1) != 0)
            return false;
        for (int y = 0; y < bottom - top; ++y) {
            const uint8_t* line = source.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                if (!line[x]) {
                    allSelected_ = false;
                    continue;
                }
                // One selected pixel is enough to select its display cell. With width 10 and group
                // 4, x = 9 gives 2 and is held to column 1, the last.
                const int column = std::min(x / group, columns_ - 1);
                out[std::size_t(column) + 1] = 1;
            }
        }
        return true;
    };
    // rows is a sliding window of the rows above, here and below. rows[0] is still all zero, which
    // stands for the row above the first.
    if (!readRow(0, rows[1]) || !readRow(1, rows[2])) {
        FreeTable();
        return 3;
    }
    for (int r = 0; r < rows_; ++r) {
        if (r > 0) {
            // The two swaps move the window down one row without copying; the old top row becomes
            // the buffer that readRow overwrites.
            std::swap(rows[0], rows[1]);
            std::swap(rows[1], rows[2]);
            if (!readRow(r + 1, rows[2])) {
                FreeTable();
                return 3;
            }
        }
        const uint8_t* above = rows[0].data();
        const uint8_t* here = rows[1].data();
        const uint8_t* below = rows[2].data();
        uint32_t last = 0;
        int start = 0;
        uint16_t current = 0;
        // Cells are numbered from 1 because of the padding. The extra step at columns_ + 1 has no
        // edges and so closes a run that reaches the last column.
        for (int c = 1; c <= columns_ + 1; ++c) {
            uint16_t edges = 0;
            if (c <= columns_ && here[c]) {
                edges = (here[c - 1] ? 0 : kLeft) | (here[c + 1] ? 0 : kRight) | (above[c] ? 0 : kAbove) |
                        (below[c] ? 0 : kBelow);
            }
            // Interior pixels have edges 0, like unselected ones, and make no run. Three selected
            // pixels alone in a row give 13, 12 and 14, hence three runs of one column.
            if (edges == current)
                continue;
            if (current && !AddRun(r, last, current, start - 1, c - 1)) {
                FreeTable();
                return 3;
            }
            current = edges;
            start = c;
        }
    }
    valid_ = true;
    return 0;
}

GQRect GQXSelectionOutline::OutlineRect(GQXImageView& view, GQPoint origin) const
{
    // The runs are relative to the bounds, so moving the origin during a drag changes this
    // rectangle but not the run table.
    GQRect picture = bounds_;
    picture.Offset(origin.x, origin.y);
    GQRect client;
    view.ImageRectToClient(picture, client);
    return client;
}

int GQXSelectionOutline::Render(GQXImageView& view, const GQRect& outline, const GQRect& area)
{
    FreeBitmap();
    const int w = RoundUp64(area.Width()), h = RoundUp64(area.Height());
    blockColumns_ = w / kBlockWidth;
    blockRows_ = h / kBlockHeight;
    const std::size_t occupancy = std::size_t(blockColumns_) * blockRows_;
    const int stride = w / 8;
    // One allocation holds both parts: an occupancy byte per block, then the bit rows. Zeroed, it
    // starts with no pixel set.
    bitmap_ = static_cast<uint8_t*>(platform::AllocateZeroed(occupancy + std::size_t(stride) * h));
    if (!bitmap_)
        return 3;
    area_ = area;
    outline_ = outline;
    uint8_t* bits = bitmap_ + occupancy;
    auto set = [&](int x, int y) {
        if (!area.Contains(x, y))
            return;
        const int bx = x - area.left, by = y - area.top;
        // The leftmost pixel is the highest bit: bx = 10 goes to byte 1 with mask 0x20.
        bits[std::size_t(by) * stride + (bx >> 3)] |= uint8_t(0x80 >> (bx & 7));
    };
    // Zoomed in, a display pixel is n x n window pixels and its edges are drawn as lines one
    // window pixel thick inside that square.
    const int n = num_ > den_ ? num_ / den_ : 1;
    for (int r = 0; r < rows_; ++r) {
        const int y0 = outline.top + r * n;
        if (y0 + n <= area.top || y0 >= area.bottom)
            continue;
        for (uint32_t i = heads_[r]; i; i = runs_[i - 1].next) {
            const Run& run = runs_[i - 1];
            const int x0 = outline.left + run.first * n, x1 = outline.left + run.end * n;
            // At one window pixel per cell the edges cannot be told apart, so the whole run is set
            // whatever its flags.
            if (n == 1) {
                for (int x = std::max(x0, int(area.left)); x < std::min(x1, int(area.right)); ++x)
                    set(x, y0);
                continue;
            }
            for (int dy = 0; dy < n; ++dy) {
                const int y = y0 + dy;
                if ((run.edges & kAbove && dy == 0) || (run.edges & kBelow && dy == n - 1))
                    for (int x = std::max(x0, int(area.left)); x < std::min(x1, int(area.right)); ++x)
                        set(x, y);
                // A pixel with a left or right edge has no selected neighbour on that side, so
                // such a run is one column long and one line at x0 or x1 - 1 is enough. With n =
                // 3, outline.left 10 and column 2, these are x = 16 and x = 18.
                if (run.edges & kLeft)
                    set(x0, y);
                if (run.edges & kRight)
                    set(x1 - 1, y);
            }
        }
    }
    for (int br = 0; br < blockRows_; ++br)
        for (int bc = 0; bc < blockColumns_; ++bc) {
            uint8_t any = 0;
            for (int y = 0; y < kBlockHeight; ++y)
                for (int x = 0; x < kBlockWidth / 8; ++x)
                    any |= bits[std::size_t(br * kBlockHeight + y) * stride + bc * 4 + x];
            bitmap_[std::size_t(br) * blockColumns_ + bc] = any ? 1 : 0;
        }
    return 0;
}

int GQXSelectionOutline::Draw(GQXImageView& view, GQXImage* image, GQPoint origin, bool dragging)
{
    if (!image || (!image->IsSelectionActive() && !dragging))
        return 0;
    int16_t num, den;
    view.GetZoom(num, den);
    if (num == den)
        num = den = 1;
    if (!valid_ || num != num_ || den != den_)
        if (int r = Build(view, image))
            return r;
    if (bounds_.IsEmpty())
        return 0;
    const GQRect outline = OutlineRect(view, origin);
    const GQRect& client = view.ClientRect();
    GQRect area;
    // The bitmap covers just the visible part, so its size is bounded by the window and not by the
    // zoomed selection.
    if (!area.SetIntersection(outline, GQRect{0, 0, To16(client.Width()), To16(client.Height())}))
        return 0;
    if (allSelected_) {
        DrawFeedbackFrame(&view, outline, dragging ? 3 : 1, dragging ? 1 : 8, nullptr);
        return 0;
    }
    // Scrolling or dragging moves the outline and renders the bitmap again from the same runs; the
    // mask is not read.
    if (!bitmap_ || !area_.Equals(area) || !outline_.Equals(outline))
        if (int r = Render(view, outline, area))
            return r;
    const int stride = blockColumns_ * 4;
    const uint8_t* bits = bitmap_ + std::size_t(blockColumns_) * blockRows_;
    uint8_t block[4 * kBlockHeight];
    GQPatternBlock shape{kBlockWidth, kBlockHeight, 4, 1, block};
    GQPatternBlitter blitter;
    blitter.Init();
    blitter.Begin(&view, shape, dragging ? 3 : 2, dragging ? 1 : 2);
    for (int br = 0; br < blockRows_; ++br)
        for (int bc = 0; bc < blockColumns_; ++bc) {
            if (!bitmap_[std::size_t(br) * blockColumns_ + bc])
                continue;
            // A block's 8 rows lie stride bytes apart in the bitmap, so they are gathered into
            // block, the buffer shape was set up with.
            for (int y = 0; y < kBlockHeight; ++y)
                std::memcpy(block + 4 * y, bits + std::size_t(br * kBlockHeight + y) * stride + bc * 4, 4);
            blitter.Blit(shape, area_.left + bc * kBlockWidth, area_.top + br * kBlockHeight);
        }
    blitter.End(&view);
    valid_ = true;
    return 0;
}

void GQXSelectionOutline::Erase(GQXImageView& view, GQXImage* image, GQPoint origin)
{
    if (!heads_ && !allSelected_)
        return;
    if (bounds_.IsEmpty())
        return;
    const GQRect outline = OutlineRect(view, origin);
    const GQRect& client = view.ClientRect();
    GQRect area;
    if (!area.SetIntersection(outline, GQRect{0, 0, To16(client.Width()), To16(client.Height())}))
        return;
    if (allSelected_) {
        // No bitmap exists for a frame, so strips along the four sides are repainted and the
        // interior is left alone.
        const GQRect strips[] = {
            {outline.left, outline.top, outline.right, To16(outline.top + 1)},
            {outline.left, outline.top, To16(outline.left + 1), outline.bottom},
            {outline.left, To16(outline.bottom - 2), outline.right, outline.bottom},
            {To16(outline.right - 2), outline.top, outline.right, outline.bottom},
        };
        for (const GQRect& strip : strips)
            view.DrawContents(strip);
        return;
    }
    // The occupied blocks are positions relative to area_; for another area they would point at
    // the wrong pixels.
    if (!bitmap_ || !area_.Equals(area))
        return;
    for (int br = 0; br < blockRows_; ++br)
        for (int bc = 0; bc < blockColumns_; ++bc)
            if (bitmap_[std::size_t(br) * blockColumns_ + bc]) {
                const int x = area_.left + bc * kBlockWidth, y = area_.top + br * kBlockHeight;
                view.DrawContents(GQRect{To16(x), To16(y), To16(x + kBlockWidth), To16(y + kBlockHeight)});
            }
}
