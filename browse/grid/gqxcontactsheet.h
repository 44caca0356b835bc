#pragma once
// The thumbnail grid of a contact sheet: cells of one size in rows that fill
// the window's width, scrolled by whole rows. A paint draws what it can at
// once and queues every cell whose thumbnail is not ready; the idle passes
// draw one queued cell each and ask the document to make the missing
// thumbnails. Click, Shift and Ctrl clicks, a rubber band (scrolling past the
// edges) and the arrow keys select. Cell positions are 32-bit: far rows are
// never folded onto the visible ones.
//
// The details table and the application's sheets derive from it and draw
// through the hooks (background, image, frame).
#include "framework/app/gqxview.h"

#include <QRect>

#include <functional>
#include <vector>

class GQXContactSheetDocument;
class GQXDocumentFile;
class GQString;
class QPainter;

class QMimeData;

class GQXContactSheet : public GQXView {
public:
    using Item = GQXDocumentFile;
    static constexpr unsigned kViewType = 0x100000;
    static constexpr int kMargin = 10;

    GQXContactSheet();
    ~GQXContactSheet() override;

    GQXContactSheetDocument* Document() const { return document_; }
    // Binds the view to document (the framework's initial update does it too).
    void SetDocument(GQXContactSheetDocument* document);
    // The document is going away: the view shows nothing from now on.
    void DetachDocument();

    // Grid state.
    int Columns() const { return columns_; }
    int VisibleRows() const { return visibleRows_; }
    int TotalRows() const { return totalRows_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    QSize BoxSize() const { return box_; }
    int AnchorIndex() const { return anchor_; }
    const std::vector<Item*>& PendingItems() const { return pending_; }
    bool IsBandActive() const { return bandActive_; }

    // GQXView.
    void OnDocumentChanged() override;
    void OnLButtonDblClk(GQPoint point, unsigned message, unsigned flags) override;
    bool OnLButtonDown(GQPoint point, unsigned message, unsigned flags) override;
    void OnMouseMove(GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQPoint point, unsigned flags) override;
    void Draw(GQXDisplayContext& dc, const GQRect& rect) override;
    void RecalcSizes() override;
    unsigned GetViewType() override { return kViewType; }
    void OnIdle() override;

    // What the document calls.
    virtual void ClearPendingItems() { pending_.clear(); }
    virtual void RecalcLayout();
    virtual void ResetPendingItems() { ClearPendingItems(); }
    // After item's selection state changed.
    virtual void RedrawItem(Item* item) {}
    // item's picture changed: its cell is drawn again.
    virtual void InvalidateItem(Item* item);
    // item is about to be deleted.
    virtual void ForgetItem(Item* item);
    // Modes 1 (large) and 2 (small thumbnails).
    virtual void SetViewMode(int mode);
    virtual void OnKeyDown(int key, int repeat, unsigned flags);

    // Drawing hooks; rectangles in client coordinates.
    virtual bool DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc);
    virtual void DrawItemBackground(const QRect& rect, GQXDisplayContext& dc) {}
    virtual bool DrawItemImage(Item* item, const QRect& cell, GQXDisplayContext& dc);
    virtual bool DrawItemFrame(Item* item, const QRect& cell, GQXDisplayContext& dc) { return true; }

    // Layout.
    virtual QRect GetCellRect(int position) const;
    // False when item is not shown.
    virtual bool GetItemRect(const Item* item, QRect& rect) const;
    virtual void SetThumbnailSize(int mode);
    virtual void ComputeGrid();
    // The first and last positions whose cells meet rect (visible rows and
    // the row under them); false when none.
    virtual bool GetItemRangeInRect(const QRect& rect, int& first, int& last) const;
    QRect CenteredBox(const QRect& cell) const;

    // Printing (File Print): the point sizes of page titles and of captions.
    int16_t PrintTitleSize() const { return printTitleSize_; }
    int16_t PrintCaptionSize() const { return printCaptionSize_; }
    // The page title of item's page when printing.
    virtual GQString GetItemCaption(const Item* item) const;

    // Paths and texts of an item.
    virtual GQString GetItemFolder(const Item* item) const;
    virtual GQString GetItemPath(const Item* item) const;
    virtual GQString GetItemFileName(const Item* item) const;
    static GQString GetItemDateText(Item* item);

    // A drag armed by a press on an item starts once the pointer leaves the window.
    void StopAutoScroll() override;
    // Runs the drag of the selected items' files; the effect the drop answered.
    virtual Qt::DropAction RunDrag(QMimeData* data);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Files dropped on a sheet are copied into its folder (a folder gives its
    // files, flat), then the sheet reads its folder again.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void SetCellSize(int boxWidth, int boxHeight, int cellWidth, int cellHeight);
    int FirstVisibleRow() const { return VisibleRect().top; }
    // Draws straight onto the window: paint is given a context on the window surface.
    void DrawNow(const QRect& area, const std::function<void(GQXDisplayContext&, QPainter&)>& paint);
    void DrawRubberBand();
    QRect BandRect() const;
    // Selects (Shift: toggles) the items under a released band.
    virtual void SelectInBand(const QRect& band, int first, int last, unsigned flags);
    void SelectRange(int from, int to);
    // A press on the item at position: it becomes the anchor (unless Shift
    // holds one), then Ctrl toggles it, Shift selects from the anchor, a plain
    // press selects it alone unless it is selected.
    void PressItem(int position, unsigned flags);
    // A press off the items: the selection goes (unless Shift is held) and a band starts.
    void StartBand(GQPoint point, unsigned flags);
    // The band follows point, scrolling a row a move within edge pixels of the top or bottom.
    void TrackBand(GQPoint point, int edge, int rowHeight, int rows);
    // Ends the band and selects under it; rows dragged past limit (pixels
    // below the top) or above the top are reached perRow items a row.
    void ReleaseBand(unsigned flags, int rowHeight, int perRow, int limit);

    GQXContactSheetDocument* document_ = nullptr;
    std::vector<Item*> pending_;
    int anchor_ = -1;
    QPoint bandStart_;
    QPoint bandEnd_;
    bool bandActive_ = false;
    bool dragArmed_ = false;

private:
    QSize box_ {48, 48};
    int cellWidth_ = 138;
    int cellHeight_ = 138;
    int visibleRows_ = 0;
    int totalRows_ = 0;
    int columns_ = 1;
    int16_t printTitleSize_ = 8;
    int16_t printCaptionSize_ = 8;
};
