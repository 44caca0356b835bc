#pragma once
// What the five selection tools share: a gesture that starts outside the
// selection makes a new one (replacing the old), a press inside it drags the
// selection (cut, or copied with Ctrl) as a floating piece, and a click of at
// most 2 picture pixels removes it. Each finished gesture leaves one undo
// state; one that fails leaves the picture and the chain as they were.
#include "gqxfeedbacktool.h"

#include <vector>

class GQList;
class GQXImageDocument;

class GQXToolSelect : public GQXFeedbackTool {
public:
    static constexpr int kCursorCross = 10;
    static constexpr int kCursorHand = 7;
    static constexpr int kCursorHandPlus = 83;
    static constexpr int kCursorLargeCross = 73;
    // The client pixels of a dragged piece that stay over the picture.
    static constexpr int kMoveMargin = 8;
    static constexpr int kClickSlop = 2;

    explicit GQXToolSelect(int commandId) : GQXFeedbackTool(commandId) {}

    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonDblClk(GQXImageView* view, GQPoint point, unsigned flags) override;
    void Activate(GQXImageView* view) override;
    void AttachView(GQXImageView* view) override;

    bool IsTracking() const { return tracking_; }
    bool IsMoving() const { return moving_; }

protected:
    virtual void Reset();
    // A cancelled gesture makes no selection and moves none.
    void EndGesture(GQXImageView* view) override;
    // The feedback taken off, the current point moved to p, the feedback drawn again.
    void RedrawAt(GQPoint p)
    {
        DrawFeedback();
        current_ = p;
        DrawFeedback();
    }

    // Shared press, move and release.
    bool PressShared(GQXImageView* view, GQPoint point);
    void MoveShared(GQXImageView* view, GQPoint point);
    void ReleaseShared(GQXImageView* view, GQPoint point);
    // The last mouse position in picture coordinates.
    void StorePoint(GQXImageView* view, GQPoint point);
    GQPoint LastPoint() const { return last_; }

    static GQXImageDocument* DocumentOf(GQXImageView* view);
    bool IsInsideSelection(GQXImageView* view, GQPoint imagePoint) const;
    // Deselects, laying a floating piece into the picture: 0, or the failing step's code.
    int SelectNone(GQXImageView* view);
    // A click: one undo state that removes the selection.
    void ClickDeselect(GQXImageView* view);
    // Replaces the selection by the polygon of points (picture coordinates):
    // one undo state, or none when a step fails.
    void SelectPolygon(GQXImageView* view, const std::vector<GQPoint>& points, bool soft, int feather);
    // The points as the mask builders take them (pointers into points): false when the list cannot grow.
    static bool ListPoints(std::vector<GQPoint>& points, GQList& list);
    // An inverting line between two picture points (drawn twice, it is gone).
    void DrawSegment(GQPoint from, GQPoint to) const;
    // Draws the floating selection's outline moved by to - from, correcting
    // to so that a margin of the piece stays over the picture.
    void DrawMoveFeedback(GQXImageView* view, GQPoint from, GQPoint& to);
    // Lifts the selection (unless it floats already) and moves it by to - from.
    void MoveSelection(GQXImageView* view, GQPoint from, GQPoint to, bool copy);
    // The open hand, or the hand with a plus when Ctrl is down (a copy).
    void ShowInsideCursor(unsigned flags);
    void ShowOutsideCursor() { nextCursor_ = ownCursor_; }
    // The next cursor for the mouse at imagePoint: a hand while dragging the
    // selection or over it between gestures, else the tool's own.
    void ChooseCursor(GQXImageView* view, GQPoint imagePoint, unsigned flags);
    // Whether a press over the selection would drag it now.
    virtual bool MayDragSelection() const { return true; }
    static bool IsCopyModifier(unsigned flags);

    bool tracking_ = false;
    bool moving_ = false;
    int ownCursor_ = kCursorCross;
    int nextCursor_ = kCursorCross;
    GQPoint last_{};
    GQPoint current_{};
};
