#pragma once
// A picture in a dialog: the control keeps a child window (GQCImageWnd) that
// paints the picture at a zoom factor, centred when it is smaller than the
// window. Coordinates: image (the picture's pixels), zoomed (image times
// numerator / denominator) and client (the child window's pixels).
#include "gqrect.h"

#include <QFrame>

class GQCImageStatic;
class GQXDisplayContext;
class GQXImage;

// The child that paints and passes the mouse on to its control.
class GQCImageWnd : public QWidget {
public:
    GQCImageWnd(GQCImageStatic* parent, GQXImage* image);

    void SetBackground(const QColor& colour);
    // A tool cursor index, set at once.
    void SetCursorIndex(int16_t index);
    int16_t CursorIndex() const { return cursorIndex_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    GQCImageStatic* owner_;
    GQXImage* image_;
    QColor background_;
    int16_t cursorIndex_ = 0;
};

class GQCImageStatic : public QFrame {
public:
    explicit GQCImageStatic(QWidget* parent = nullptr);
    ~GQCImageStatic() override;

    // Shows image (borrowed; it must outlive the control) at zoom numerator 1;
    // false for null (the old picture stays) or when the child cannot be made.
    bool SetImage(GQXImage* image);
    void SetZoom(int16_t numerator, int16_t denominator, bool keepCentre);
    // Negative coordinates become 0; the visible rectangle stays inside the zoomed one.
    void ScrollTo(GQPoint point, bool repaint);
    GQPoint ZoomToImage(GQPoint point, bool ceiling) const;
    GQPoint ImageToZoom(GQPoint point, bool ceiling) const;
    void SetBackgroundColor(const QColor& colour);

    // Draws src of image into dst of the child's display context.
    virtual void DrawImage(GQXDisplayContext& dc, const GQRect& dst, GQXImage* image, const GQRect& src);
    virtual void OnLButtonDblClk(unsigned flags, GQPoint point) {}
    virtual void OnLButtonUp(unsigned flags, GQPoint point) { buttonDown_ = false; }
    // True makes the child keep the mouse.
    virtual bool OnLButtonDown(unsigned flags, GQPoint point);
    virtual void OnMouseMove(unsigned flags, GQPoint point) {}
    virtual GQPoint GetExtraMargins() { return GQPoint{}; }

    GQCImageWnd* Child() const { return child_; }
    GQXImage* Image() const { return image_; }
    const GQRect& ChildRect() const { return childRect_; }
    const GQRect& ImageRect() const { return imageRect_; }
    const GQRect& VisibleRect() const { return visibleRect_; }
    const GQRect& ZoomedRect() const { return zoomedRect_; }
    GQPoint ScrollPosition() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool ButtonDown() const { return buttonDown_; }
    void SetButtonDown(bool down) { buttonDown_ = down; }

private:
    void RecalcLayout();
    QRect ChildGeometry();

    QColor background_;
    int16_t numerator_ = 1;
    int16_t denominator_ = 1;
    GQRect childRect_;
    GQRect imageRect_;
    GQRect visibleRect_;
    GQRect zoomedRect_;
    GQPoint scroll_;
    GQXImage* image_ = nullptr;
    GQCImageWnd* child_ = nullptr;
    bool buttonDown_ = false;
};
