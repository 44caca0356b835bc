/*
 * Scrolls a drawing of a given total size: the bars hold the position, and painting shifts the
 * painter by it so that OnDraw can work in content coordinates.
 */
#include "scrollview.h"

#include <QPainter>
#include <QScrollBar>

namespace platform {

ScrollView::ScrollView(QWidget* parent) : View(parent) {}

void ScrollView::SetScrollSizes(QSize total)
{
    total_ = total;
    UpdateBars();
    viewport()->update();
}

QPoint ScrollView::GetScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ScrollView::UpdateBars()
{
    QSize page = viewport()->size();
    // Content 1000 wide in a viewport 300 wide gives a range of 0 to 700; content that fits gives
    // 0 to 0, so there is nothing to scroll.
    horizontalScrollBar()->setRange(0, std::max(0, total_.width() - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, total_.height() - page.height()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
}

void ScrollView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.translate(-GetScrollPosition());
    OnDraw(painter);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    UpdateBars();
}

// The whole viewport is repainted instead of shifting the pixels already there.
void ScrollView::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace platform
