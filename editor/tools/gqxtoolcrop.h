#pragma once
// The crop tool: the user drags a crop rectangle over the picture, adjusts it
// by its corner handles and clicks inside it to crop, as one undo state.
#include "gqxfeedbacktool.h"

class GQXToolCrop : public GQXFeedbackTool {
public:
    static constexpr int kCommand = 33430;
    static constexpr uint32_t kTypeWord = 0x10000001;
    static constexpr int kHandleSize = 9;
    static constexpr int kCursorFrame = 43;
    static constexpr int kCursorScissors = 44;
    static constexpr int kCursorNorthWest = 32;
    static constexpr int kCursorNorthEast = 30;
    enum Hit { kNoRectangle, kOutside, kInside, kTopLeft, kTopRight, kBottomLeft, kBottomRight };

    explicit GQXToolCrop(int commandId = kCommand);
    uint16_t GetToolId() const override { return 0; }

    void Activate(GQXImageView* view) override;
    void AttachView(GQXImageView* view) override;
    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonDblClk(GQXImageView*, GQPoint, unsigned) override {}

    // Where a client point lies against the crop rectangle.
    Hit HitTest(GQXImageView* view, GQPoint client) const;
    const GQRect& CropRect() const { return crop_; }
    bool IsTracking() const { return tracking_; }
    bool HandlesShown() const { return handlesShown_; }

private:
    void Reset();
    void EndGesture(GQXImageView*) override { Reset(); }
    void DrawFeedback() override;
    void DrawHandles();
    void ApplyCrop(GQXImageView* view);

    bool tracking_ = false;
    bool handlesShown_ = false;
    int nextCursor_ = kCursorFrame;
    GQPoint moving_{};
    GQPoint anchor_{};
    GQRect crop_{};
};
