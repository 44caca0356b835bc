#pragma once
// The selection tools that drag a shape from corner to corner: the
// rectangle and the ellipse. The shape is that of the last mouse move; a
// press inside the selection drags the selection instead.
#include "gqxtoolselect.h"

#include <vector>

class GQXToolSelectShape : public GQXToolSelect {
public:
    explicit GQXToolSelectShape(int commandId) : GQXToolSelect(commandId) {}

    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) override;

protected:
    void Reset() override;
    void DrawFeedback() override;
    // The outline of the shape in the normalised rectangle (right and bottom inclusive).
    virtual std::vector<GQPoint> Outline(const GQRect& rect) const = 0;
    // The rubber band of the shape over rect (client coordinates).
    virtual void DrawShape(GQXImageView* view, const GQRect& rect) const = 0;

    int16_t feather_ = 0;
    bool soft_ = false;

private:
    GQRect Spanned() const;

    GQPoint start_{};
    GQPoint end_{};
};

class GQXToolSelectRectangle : public GQXToolSelectShape {
public:
    static constexpr int kCommand = 33421;
    static constexpr uint32_t kTypeWord = 0x00020000;
    explicit GQXToolSelectRectangle(int commandId = kCommand);
    uint16_t GetToolId() const override { return 20; }

protected:
    std::vector<GQPoint> Outline(const GQRect& rect) const override;
    void DrawShape(GQXImageView* view, const GQRect& rect) const override;
};

class GQXToolSelectEllipse : public GQXToolSelectShape {
public:
    static constexpr int kCommand = 33422;
    static constexpr uint32_t kTypeWord = 0x00020001;
    static constexpr std::size_t kMaxPoints = 8192;
    explicit GQXToolSelectEllipse(int commandId = kCommand);
    uint16_t GetToolId() const override { return 16; }

    // Down the left edge from the top to the bottom, back up the right edge.
    static std::vector<GQPoint> EllipseOutline(const GQRect& rect);

protected:
    std::vector<GQPoint> Outline(const GQRect& rect) const override { return EllipseOutline(rect); }
    void DrawShape(GQXImageView* view, const GQRect& rect) const override;
};
