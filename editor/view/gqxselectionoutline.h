#pragma once
// The outline of an image's selection as the editor view shows it: the
// boundary pixels of the mask plane at the view's zoom, drawn as moving
// stripes, or inverted while the selection is dragged (so drawing it twice
// removes it). It is computed once per zoom as runs of edge pixels per
// display row, and rendered into a cached one-bit bitmap cut into 32 x 8
// blocks, of which only the occupied ones are blitted or repainted.
#include "gqxdisplaylistitem.h"

#include "framework/text/gqrect.h"

#include <cstdint>
#include <vector>

class GQXImage;
class GQXImageView;

class GQXSelectionOutline : public ItemFeedback {
public:
    // Edge flags of a selected display pixel: its neighbour that way is unselected.
    enum Edge : uint16_t { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };
    struct Run {
        uint16_t edges;
        int32_t first; // display column
        int32_t end;   // the column after the last
        uint32_t next; // index + 1 of the row's next run, 0 at the end
    };
    static constexpr int kBlockWidth = 32;
    static constexpr int kBlockHeight = 8;

    GQXSelectionOutline() = default;
    ~GQXSelectionOutline() override;
    GQXSelectionOutline(const GQXSelectionOutline&) = delete;
    GQXSelectionOutline& operator=(const GQXSelectionOutline&) = delete;

    // Draws the outline of image's selection with its picture position at
    // origin: 0, or 3 when memory runs out (nothing drawn; tried again next time).
    int Draw(GQXImageView& view, GQXImage* image, GQPoint origin, bool dragging);
    // Repaints the picture under the outline drawn last at origin.
    void Erase(GQXImageView& view, GQXImage* image, GQPoint origin);
    void Reset();

    bool IsValid() const { return valid_; }
    bool IsAllSelected() const { return allSelected_; }
    // The runs of display row (empty when none).
    std::vector<Run> RowRuns(int row) const;
    uint32_t RunCount() const { return used_; }

private:
    int Build(GQXImageView& view, GQXImage* image);
    // Appends a run to row: false when the table cannot grow.
    bool AddRun(int row, uint32_t& last, uint16_t edges, int first, int end);
    // The outline's rectangle in client coordinates.
    GQRect OutlineRect(GQXImageView& view, GQPoint origin) const;
    int Render(GQXImageView& view, const GQRect& outline, const GQRect& area);
    void FreeTable();
    void FreeBitmap();

    bool allSelected_ = false;
    bool valid_ = false;
    int16_t num_ = 1;
    int16_t den_ = 1;
    GQRect bounds_{};
    int32_t rows_ = 0;
    int32_t columns_ = 0;
    // The run table: heads (index + 1 of a row's first run, 0 none) and the
    // runs, growing geometrically.
    uint32_t* heads_ = nullptr;
    Run* runs_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
    // The cached bitmap: occupancy bytes, then rows; it covers area_ of the
    // client for the outline at outline_.
    uint8_t* bitmap_ = nullptr;
    GQRect area_{};
    GQRect outline_{};
    int32_t blockColumns_ = 0;
    int32_t blockRows_ = 0;
};
