#pragma once
// The program's thumbnail sheets (disk, camera, order): each cell shows the
// file name above a centred thumbnail in a raised frame, a selected cell a
// highlight rectangle around it; the status bar hints at double clicks; and
// the one selected picture can be dragged to another place in the sheet.
#include "gqxcontactsheet.h"

#include <QFont>

#include <string>

class GQXQuelvarContactSheet : public GQXContactSheet {
public:
    // The longest tooltip, in bytes.
    static constexpr std::size_t kTooltipLimit = 255;

    // A picture's tooltip: its comment, cut at 255 bytes but never inside a
    // UTF-8 character; false for no item or no comment.
    static bool CommentTooltip(Item* item, std::string& text);
    // The tooltip at point in the viewport; false (the default) for none.
    virtual bool TooltipAt(const QPoint& point, std::string& text) const { return false; }
    // The item under point, or null.
    Item* ItemAt(const QPoint& point) const;

    int CaptionHeight() const { return captionHeight_; }
    int CaptionGap() const { return captionGap_; }
    bool IsReorderArmed() const { return reorderArmed_; }
    int ReorderMarker() const { return reorderMarker_; }

    bool OnLButtonDown(GQPoint point, unsigned message, unsigned flags) override;
    void OnMouseMove(GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQPoint point, unsigned flags) override;
    void StopAutoScroll() override;
    void RedrawItem(Item* item) override;
    void ForgetItem(Item* item) override;
    void DrawItemBackground(const QRect& rect, GQXDisplayContext& dc) override;
    bool DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc) override;
    bool DrawItemImage(Item* item, const QRect& cell, GQXDisplayContext& dc) override;
    bool DrawItemFrame(Item* item, const QRect& cell, GQXDisplayContext& dc) override;
    void SetThumbnailSize(int mode) override;

    virtual void DrawInsertionMarker(int index);
    virtual void EraseInsertionMarker(int index);
    // The place before which a picture dropped at point would go; false over no cell.
    bool InsertionIndexAt(const QPoint& point, int& index) const;

protected:
    bool viewportEvent(QEvent* event) override;
    // The font of captions and lines under thumbnails: the system's menu font.
    static QFont MenuFont();

private:
    void DrawMarker(int index, bool erase);
    void Disarm();

    int captionHeight_ = 20;
    int captionGap_ = 4;
    bool reorderArmed_ = false;
    int reorderSource_ = -1;
    int reorderMarker_ = -1;
};
