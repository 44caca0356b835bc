#pragma once
// The polygon selection tool: an outline of straight edges made one drag at
// a time. The first press is the first vertex and every release the next
// one; a double click closes the polygon and selects it. A click near the
// start of a polygon not yet begun by a drag cancels it and removes the
// selection. While a polygon is being built a press inside the selection
// adds a vertex instead of dragging the selection.
#include "gqxtoolselect.h"

#include <vector>

class GQXToolSelectPolygon : public GQXToolSelect {
public:
    static constexpr int kCommand = 33424;
    static constexpr uint32_t kTypeWord = 0x00020002;
    explicit GQXToolSelectPolygon(int commandId = kCommand);
    uint16_t GetToolId() const override { return 4; }

    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonDblClk(GQXImageView* view, GQPoint point, unsigned flags) override;
    // Ignored while active: a polygon in progress is kept.
    void Activate(GQXImageView* view) override;
    void Deactivate() override;
    void AttachView(GQXImageView* view) override;

    bool InProgress() const { return inProgress_; }
    const std::vector<GQPoint>& Vertices() const { return points_; }

protected:
    void Reset() override;
    // A cancelled polygon is dropped.
    void EndGesture(GQXImageView* view) override;
    void DrawFeedback() override;
    // Not while a polygon is being built: a press there adds a vertex.
    bool MayDragSelection() const override { return !inProgress_; }

private:
    // Lists the last vertex unless it is already the last listed.
    void ListLastVertex();
    void ClearPoints();

    std::vector<GQPoint> points_;
    GQPoint lastVertex_{};
    GQPoint vertexBefore_{};
    GQPoint moveStart_{};
    bool inProgress_ = false;
    int16_t feather_ = 0;
};
