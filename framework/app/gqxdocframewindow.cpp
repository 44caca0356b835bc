#include "gqxdocframewindow.h"

#include "gqrectconvert.h"
#include "application.h"
#include "mainframe.h"
#include "view.h"
#include "windowplacement.h"

#include <QMdiArea>
#include <QPainter>
#include <QStyle>

GQXDocFrameWindow::GQXDocFrameWindow() = default;
GQXDocFrameWindow::~GQXDocFrameWindow() = default;

void GQXDocFrameWindow::GetMinClientRect(GQRect& rect) { rect = GQRect{0, 0, 128, 128}; }

bool GQXDocFrameWindow::GetIdealClientRect(const GQRect& current, const GQRect&, GQRect& result)
{
    result = current;
    return true;
}

void GQXDocFrameWindow::DeflateClientRect(QRect& rect) const
{
    if (isMaximized())
        rect.adjust(0, kBand, 0, -kBand);
    rect.adjust(kEdge, kEdge, -kEdge, -kEdge);
}

void GQXDocFrameWindow::ClientToFrameRect(QRect& rect, bool edgeOnly) const
{
    rect.adjust(-kEdge, -kEdge, kEdge, kEdge);
    if (edgeOnly)
        return;
    // The frame's decoration: what it has around its client area.
    QSize decoration = size() - Client()->size();
    rect.setWidth(rect.width() + decoration.width());
    rect.setHeight(rect.height() + decoration.height());
}

void GQXDocFrameWindow::RecalcLayout(bool)
{
    if (!isMaximized() && !isMinimized()) {
        GQRect min;
        GetMinClientRect(min);
        int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QSize decoration = size() - Client()->size();
        setMinimumSize(min.Width() + decoration.width() + scroll, min.Height() + decoration.height() + scroll);
    }
    QRect area = Client()->rect();
    DeflateClientRect(area);
    QRect view = area;
    AdjustViewRect(view);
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
    QRect largest;
    platform::Application* app = platform::Application::Instance();
    if (platform::MainFrame* main = app ? app->GetMainFrame() : nullptr) {
        // From the frame's client origin to the bottom-right of the main window's client area.
        QWidget* mainClient = main->MdiArea()->viewport();
        QPoint bottomRight = Client()->mapFromGlobal(mainClient->mapToGlobal(mainClient->rect().bottomRight()));
        largest = QRect(QPoint(0, 0), bottomRight);
    } else {
        largest = Client()->rect();
    }
    DeflateClientRect(largest);
    GQRect result = ToGQRect(current);
    GQRect largestRect = ToGQRect(largest);
    fitted_ = GetIdealClientRect(ToGQRect(current), largestRect, result);
    if (!fitted_)
        return;
    QRect frame = ToQRect(result);
    ClientToFrameRect(frame, false);
    QRect bound = ToQRect(largestRect);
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
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, h - 3, w - 1, h - 3);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, w - 1, 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
}
