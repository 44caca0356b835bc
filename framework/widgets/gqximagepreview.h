#pragma once
// A picture control with a movable frame drawn over the picture (blue, two
// pixels wide), which the user drags with the mouse; the frame never leaves
// the child window. Derived controls hear of the drag through three hooks.
#include "gqcimagestatic.h"

class GQXImagePreview : public GQCImageStatic {
public:
    using GQCImageStatic::GQCImageStatic;

    // Shows the frame at rect (client coordinates).
    void SetFrameRect(const GQRect& rect, bool updateNow);
    // Moves the frame's top-left to point; ignored while the moved hook runs.
    void MoveFrameTo(GQPoint point, bool updateNow);
    const GQRect& FrameRect() const { return frame_; }
    bool IsFrameShown() const { return frameShown_; }

    void DrawImage(GQXDisplayContext& dc, const GQRect& dst, GQXImage* image, const GQRect& src) override;
    void OnLButtonUp(unsigned flags, GQPoint point) override;
    bool OnLButtonDown(unsigned flags, GQPoint point) override;
    void OnMouseMove(unsigned flags, GQPoint point) override;
    virtual void OnFrameDragBegin() {}
    virtual void OnFrameMoved() {}
    virtual void OnFrameDragEnd() {}

private:
    void InvalidateFrame();

    bool moving_ = false;
    GQPoint dragPoint_;
    GQRect frame_;
    bool frameShown_ = false;
    bool dragging_ = false;
};
