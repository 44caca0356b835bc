/*
 * Lays out one view inside a document frame and sizes the frame around it. RecalcLayout takes the
 * client area, removes the border, lets AdjustViewRect choose a size and centres the result. Until
 * a fit has succeeded it also calls FitFrameToView, which asks GetIdealClientRect for a size,
 * resizes the frame and lays out again. The flag fitted_ ties the two together and ends that
 * recursion.
 */
#include "gqxdocframewindow.h"

#include "gqrectconvert.h"

#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"
#include "platform/docview/view.h"
#include "platform/ui/windowplacement.h"

#include <QMdiArea>
#include <QPainter>
#include <QStyle>

GQXDocFrameWindow::GQXDocFrameWindow() = default;
GQXDocFrameWindow::~GQXDocFrameWindow() = default;

void GQXDocFrameWindow::GetMinClientRect(GQRect& rect) { rect = GQRect{0, 0, 128, 128}; }

bool GQXDocFrameWindow::GetIdealClientRect(const GQRect& current, const GQRect&, GQRect& result)
{
    // Accepting the current size marks the frame as fitted at its first layout, without a change
    // of size unless the main window's bounds cut it.
    result = current;
    return true;
}

void GQXDocFrameWindow::DeflateClientRect(const platform::ChildFrame& frame, QRect& rect)
{
    // A maximised client of 200 x 100 loses 2 at each side and 3 + 2 at top and bottom, leaving
    // 196 x 90.
    if (frame.isMaximized())
        rect.adjust(0, kBand, 0, -kBand);
    rect.adjust(kEdge, kEdge, -kEdge, -kEdge);
}

void GQXDocFrameWindow::ClientToFrameRect(const platform::ChildFrame& frame, QRect& rect, bool edgeOnly)
{
    rect.adjust(-kEdge, -kEdge, kEdge, kEdge);
    if (edgeOnly)
        return;
    // The frame's decoration: what it has around its client area.
    QSize decoration = frame.size() - frame.Client()->size();
    // Only width and height grow here, so the rectangle's corner stays in client coordinates and
    // is no frame position.
    rect.setWidth(rect.width() + decoration.width());
    rect.setHeight(rect.height() + decoration.height());
}

QRect GQXDocFrameWindow::LargestClientRect(const platform::ChildFrame& frame)
{
    QRect largest = frame.Client()->rect();
    platform::Application* app = platform::Application::Instance();
    if (platform::MainFrame* main = app ? app->GetMainFrame() : nullptr) {
        QWidget* mainClient = main->MdiArea()->viewport();
        // With the client origin at (100, 50) in an 800 x 600 area, the corner (799, 599) maps to
        // (699, 549). QRect includes its corner, so that gives 700 x 550 before the border is
        // taken off.
        QPoint bottomRight = frame.Client()->mapFromGlobal(mainClient->mapToGlobal(mainClient->rect().bottomRight()));
        largest = QRect(QPoint(0, 0), bottomRight);
    }
    DeflateClientRect(frame, largest);
    return largest;
}

void GQXDocFrameWindow::KeepMinimumClientSize(platform::ChildFrame& frame, const GQRect& client)
{
    int scroll = frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize decoration = frame.size() - frame.Client()->size();
    frame.setMinimumSize(client.Width() + decoration.width() + scroll, client.Height() + decoration.height() + scroll);
}

void GQXDocFrameWindow::RecalcLayout(bool)
{
    if (!isMaximized() && !isMinimized()) {
        GQRect min;
        GetMinClientRect(min);
        KeepMinimumClientSize(*this, min);
    }
    QRect area = Client()->rect();
    DeflateClientRect(area);
    QRect view = area;
    AdjustViewRect(view);
    // Only the size of view is used. In an area at (2, 2) of 196 x 96, a view of 100 x 50 lands at
    // (50, 25); the edge then makes it 104 x 54 at (48, 23).
    QRect placed(area.left() + (area.width() - view.width()) / 2, area.top() + (area.height() - view.height()) / 2,
                 view.width(), view.height());
    ClientToFrameRect(placed, true);
    if (platform::View* v = GetActiveView()) {
        v->setGeometry(placed);
        v->update();
    }
    if (!fitted_ && !isMinimized())
        FitFrameToView();
}

void GQXDocFrameWindow::FitFrameToView()
{
    QRect current = Client()->rect();
    DeflateClientRect(current);
    QRect largest = LargestClientRect(*this);
    GQRect result = ToGQRect(current);
    GQRect largestRect = ToGQRect(largest);
    // The flag is set before the resize and the layout below, so neither starts another fit. A
    // refusal leaves it false, and the next layout asks again.
    fitted_ = GetIdealClientRect(ToGQRect(current), largestRect, result);
    if (!fitted_)
        return;
    QRect frame = ToQRect(result);
    ClientToFrameRect(frame, false);
    QRect bound = ToQRect(largestRect);
    // Left plus width is compared because QRect's right() is one less than that sum.
    if (frame.left() + frame.width() > bound.left() + bound.width())
        frame.setWidth(bound.left() + bound.width() - frame.left());
    if (frame.top() + frame.height() > bound.top() + bound.height())
        frame.setHeight(bound.top() + bound.height() - frame.top());
    resize(frame.size());
    RecalcLayout(true);
}

void GQXDocFrameWindow::ActivateFrame(int showCommand)
{
    platform::ChildFrame::ActivateFrame(showCommand);
    if (showCommand == platform::kShow || showCommand == platform::kShowNA)
        RecalcLayout(true);
}

void GQXDocFrameWindow::PaintClient(QPainter& painter)
{
    QRect r = Client()->rect();
    painter.fillRect(r, palette().color(QPalette::Button));
    if (!isMaximized())
        return;
    int w = r.width();
    int h = r.height();
    painter.setPen(palette().color(QPalette::Dark));
    // The lines stay within the kBand rows that DeflateClientRect keeps free of the view.
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, h - 3, w - 1, h - 3);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, w - 1, 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
}
