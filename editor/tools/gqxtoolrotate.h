#pragma once
// The free-rotate tool: it outlines the selection (the whole picture without
// one) with six handles. Dragging a corner turns the outline about the
// opposite corner, dragging an axis marker about the centre; each release
// shows the rotation in the document at once, as a floating piece in one
// undo state that later releases replace. A click inside the outline
// applies it and the tool leaves.
#include "gqxfeedbacktool.h"

class GQXImageDocument;

class GQXToolRotate : public GQXFeedbackTool {
public:
    static constexpr int kCommand = 33526;
    static constexpr uint32_t kTypeWord = 0x10000000;
    static constexpr int kHandleSize = 9;
    static constexpr int kCursorStamp = 17;
    static constexpr int kCursorTurn = 46;
    // Where a client point lies: outside, inside the outline, or on a handle
    // (the corners P0, P1, P3, P2, or an axis marker).
    enum Hit { kNoOutline, kOutside, kInside, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kAxis };
    // The outline's points: the four corners, the two axis markers, the centre.
    enum Point { kP0, kP1, kP2, kP3, kP4, kP5, kCentre, kPointCount };

    explicit GQXToolRotate(int commandId = kCommand);
    uint16_t GetToolId() const override { return 0; }

    void Activate(GQXImageView* view) override;
    void AttachView(GQXImageView* view) override;
    // The tool leaves once the view has gone or lost the focus.
    void ViewLostFocus(GQXImageView* view) override;
    void DetachView(GQXImageView* view) override;
    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonDblClk(GQXImageView*, GQPoint, unsigned) override {}

    // The direction of b seen from a, in tenths of a degree clockwise on
    // screen, negated: -3600 ... 0 (straight below is -900).
    static int16_t Angle(GQPoint a, GQPoint b);
    Hit HitTest(GQXImageView* view, GQPoint client) const;
    // Turns the unrotated outline about anchor by angle; refused (false, the
    // outline kept) when fewer than two handles stay inside the allowed area.
    bool RotateOutline(GQPoint anchor, int angle);

    const GQPoint* Outline() const { return outline_; }
    int16_t AccumulatedAngle() const { return accumulated_; }
    bool HasPreview() const { return preview_; }

private:
    void Reset();
    // A preview is applied; the outline is forgotten.
    void EndGesture(GQXImageView* view) override;
    // The outline, and its handles while they are shown.
    void DrawFeedback() override;
    void DrawHandles();
    // Hides the outline and its handles.
    void HideOutline();
    // The rotation so far, rendered from the unrotated pixels, as the one preview state.
    void CommitPreview(GQXImageDocument* doc);
    void ApplyRotation(GQXImageDocument* doc);
    bool InsideOutline(GQPoint p) const;

    bool tracking_ = false;
    bool handlesShown_ = false;
    int nextCursor_ = 0;
    GQPoint lastAccepted_{};
    GQPoint anchor_{};
    GQRect allowed_{};
    GQPoint outline_[kPointCount] = {};
    GQPoint unrotated_[kPointCount] = {};
    int16_t angleAtPress_ = 0;
    int16_t change_ = 0;
    int16_t accumulated_ = 0;
    bool preview_ = false;
    bool hadSelection_ = false;
};
