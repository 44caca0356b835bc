#pragma once
// The details view of a contact sheet: one row per item in display order, one
// column per entry of a column-id list, under a header whose column borders
// can be dragged to resize a column or, dragged onto its left edge, to drop
// it. Selection works as in the grid; Up, Down and Return move and open. The
// table draws only thumbnails already made; it never asks for any.
#include "gqxcontactsheet.h"

#include "framework/text/gqstring.h"

#include <cstdint>
#include <vector>

class GQXContactSheetTable : public GQXContactSheet {
public:
    static constexpr int kPictureColumn = 18;
    static constexpr int kNameColumn = 10;
    static constexpr int kNameMinimum = 150;

    struct Column {
        GQString title;
        int width = 0;
        int id = 0;
        bool right = false;
    };
    // The title string, width and alignment of a column id; false past 18.
    static bool ColumnFor(int id, Column& column);

    GQXContactSheetTable();

    const std::vector<Column>& Columns() const { return columns_; }
    int RowHeight() const { return rowHeight_; }
    int HeaderHeight() const { return headerHeight_; }
    int CurrentRow() const { return currentRow_; }
    bool IsResizing() const { return (mouseMode_ & kResizing) != 0; }

    // The columns to show; none in this class.
    virtual std::vector<int32_t> GetColumnIds() const { return {}; }
    virtual void BuildColumns();
    virtual void OnColumnRemoved(const Column& column) {}
    virtual QRect GetRowRect(int position) const;

    void OnDocumentChanged() override;
    void OnLButtonDblClk(GQPoint point, unsigned message, unsigned flags) override;
    bool OnLButtonDown(GQPoint point, unsigned message, unsigned flags) override;
    void OnMouseMove(GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQPoint point, unsigned flags) override;
    bool OnSetCursor(GQPoint point, unsigned flags) override;
    void Draw(GQXDisplayContext& dc, const GQRect& rect) override;
    void RecalcSizes() override;
    void RecalcLayout() override;
    void RedrawItem(Item* item) override { InvalidateItem(item); }
    void InvalidateItem(Item* item) override;
    void SetViewMode(int mode) override;
    void OnKeyDown(int key, int repeat, unsigned flags) override;
    bool DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc) override;
    bool DrawItemImage(Item* item, const QRect& row, GQXDisplayContext& dc) override;
    QRect GetCellRect(int position) const override { return GetRowRect(position); }
    bool GetItemRangeInRect(const QRect& rect, int& first, int& last) const override;
    void OnIdle() override {}

protected:
    void DrawHeader(const QRect& rect, GQXDisplayContext& dc);
    void SelectInBand(const QRect& band, int first, int last, unsigned flags) override;

private:
    static constexpr unsigned kBand = 1;
    static constexpr unsigned kResizing = 2;
    // The column whose right border lies under point in the header, or -1.
    int BorderAt(const QPoint& point, int& minimum) const;
    void DrawResizeLine();
    // After a border moved by move: the columns right of the old border
    // (at x) slide with it, and only the resized column and what the slide
    // uncovers are drawn again.
    void ScrollHeader(int x, int move);
    int ResizeX() const;
    // Left edge of column index in client coordinates.
    int ColumnLeft(std::size_t index) const;
    void EnsureColumns();

    std::vector<Column> columns_;
    int rowHeight_ = 20;
    int headerHeight_ = 20;
    int currentRow_ = -1;
    int resizeMinimum_ = 0;
    int resizeColumn_ = -1;
    unsigned mouseMode_ = 0;
    bool columnsStale_ = true;
};
