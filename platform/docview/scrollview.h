#pragma once
// A view whose content has a fixed size in pixels: scroll bars appear when the
// window is smaller, and OnDraw paints in content coordinates.
#include "view.h"

#include <QSize>

namespace platform {

class ScrollView : public View {
public:
    explicit ScrollView(QWidget* parent = nullptr);

    // The content's size; the line step is a tenth and the page step the window.
    void SetScrollSizes(QSize total);
    QSize GetTotalSize() const { return total_; }
    // The content point at the window's top left.
    QPoint GetScrollPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateBars();

    QSize total_;
};

} // namespace platform
