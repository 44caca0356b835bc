#pragma once
// The two tools that change only how the picture is shown: the pan tool
// scrolls the view by dragging, the zoom tool zooms in by a click and out by
// a Ctrl-click, keeping the clicked point in view. Neither leaves an undo state.
#include "framework/app/gqximagetool.h"

class GQXToolPan : public GQXImageTool {
public:
    static constexpr int kCommand = 33552;
    static constexpr uint32_t kTypeWord = 0x10000003;
    static constexpr int kCursorHand = 7;

    explicit GQXToolPan(int commandId = kCommand);
    uint16_t GetToolId() const override { return 0; }

    // Whether part of the picture is out of sight.
    static bool CanPan(GQXImageView* view);
    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView*, GQPoint, unsigned) override { dragging_ = false; }
    void OnLButtonDblClk(GQXImageView*, GQPoint, unsigned) override {}

private:
    bool dragging_ = false;
    GQPoint last_{};
};

class GQXToolZoom : public GQXImageTool {
public:
    static constexpr int kCommand = 654;
    static constexpr uint32_t kTypeWord = 0x10000002;
    static constexpr int kCursorZoomIn = 2;
    static constexpr int kCursorZoomOut = 27;
    static constexpr int kCursorNoZoom = 47;

    explicit GQXToolZoom(int commandId = kCommand);
    uint16_t GetToolId() const override { return 0; }

    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    // Never captures the mouse.
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView*, GQPoint, unsigned) override {}
    void OnLButtonUp(GQXImageView*, GQPoint, unsigned) override {}
    void OnLButtonDblClk(GQXImageView*, GQPoint, unsigned) override {}

private:
    // Whether the click zooms (out with Ctrl) from the view's zoom.
    static bool CanZoom(GQXImageView* view, bool out);
};
