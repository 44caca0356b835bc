/*
 * Lays out a top-level document window and fits it once to the size its view wants. RecalcLayout
 * places the view and, while the shown window is unfitted, calls FitToView, which asks InitialZoom
 * for a client area, resizes the window and lays it out again. Both depend on the window being
 * visible, so ActivateFrame repeats the layout after its base call. Activation changes pass the
 * view to the tool manager or release it.
 */
#include "quelvardocframewindow.h"

#include "framework/app/gqxdocframewindow.h"
#include "framework/app/gqxtoolmanager.h"
#include "framework/text/gqrectconvert.h"
#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"
#include "platform/docview/view.h"
#include "platform/ui/windowplacement.h"

#include <QEvent>
#include <QPainter>

QuelvarDocFrameWindow::QuelvarDocFrameWindow() : platform::ChildFrame(Kind::TopLevel) {}

QuelvarDocFrameWindow::~QuelvarDocFrameWindow()
{
    if (GQXToolManager* tools = GQXToolManager::GetInstance())
        if (GQXImageView* view = ActiveImageView(); view && tools->GetCurrentView() == view)
            tools->ReleaseView(view);
    // The main window comes back to the front.
    platform::Application* app = platform::Application::Instance();
    if (platform::MainFrame* main = app ? app->GetMainFrame() : nullptr; main && main->isVisible()) {
        main->raise();
        main->activateWindow();
    }
}

void QuelvarDocFrameWindow::GetDefaultRect(GQRect& rect) { rect = GQRect{0, 0, 128, 128}; }

bool QuelvarDocFrameWindow::InitialZoom(const GQRect& placement, const GQRect&, GQRect& result)
{
    // Accepting the present client area with true lets the fit count as done at the first attempt.
    result = placement;
    return true;
}

void QuelvarDocFrameWindow::DeflateClientRect(QRect& rect) const { GQXDocFrameWindow::DeflateClientRect(*this, rect); }

void QuelvarDocFrameWindow::RecalcLayout(bool)
{
    // Until it is shown, the window's border around its client area is not known yet.
    const bool shown = isVisible();
    // The minimum applies only to a normal window; a maximised or minimised one keeps its size.
    if (shown && !isMaximized() && !isMinimized()) {
        GQRect min;
        GetDefaultRect(min);
        GQXDocFrameWindow::KeepMinimumClientSize(*this, min);
    }
    if (platform::View* view = GetActiveView()) {
        QRect area = Client()->rect();
        // Leaves kBand pixels free at top and bottom, where PaintClient draws its lines.
        if (isMaximized())
            area.adjust(0, GQXDocFrameWindow::kBand, 0, -GQXDocFrameWindow::kBand);
        view->setGeometry(area);
    }
    // Without the two flags, the layouts that FitToView itself causes would start another fit.
    if (shown && !fitted_ && !fitting_ && !isMinimized())
        FitToView();
}

void QuelvarDocFrameWindow::FitToView()
{
    QRect client = Client()->rect();
    DeflateClientRect(client);
    const GQRect placement = ToGQRect(client);
    const GQRect available = ToGQRect(GQXDocFrameWindow::LargestClientRect(*this));
    GQRect result = placement;
    // A false answer leaves the window unfitted, so a later layout asks again.
    fitted_ = InitialZoom(placement, available, result);
    if (!fitted_)
        return;
    // The editor's frame turns the zoomed picture's size into the client size it needs.
    QRect window = ToQRect(result);
    FitWindowRect(window);
    // FitWindowRect may shift the rectangle, so its corner goes back to where the zoom put it
    // before the bounds are compared.
    window.moveTopLeft(ToQRect(result).topLeft());
    GQXDocFrameWindow::ClientToFrameRect(*this, window, false);
    const QRect bound = ToQRect(available);
    // setRight and setBottom move one edge only, so an oversized window shrinks while its top left
    // corner stays.
    if (window.right() > bound.right())
        window.setRight(bound.right());
    if (window.bottom() > bound.bottom())
        window.setBottom(bound.bottom());
    // A tool bar inside the client area takes from the view's height; one
    // above it is part of the window's decoration already.
    int toolBarHeight = 0;
    if (QWidget* toolBar = GetToolBar(); toolBar && Client()->isAncestorOf(toolBar))
        toolBarHeight = toolBar->height();
    fitting_ = true; // the resize lays the window out again
    // With a tool bar 30 pixels high inside the client area, the height grows by 2 * 30 + 12 = 72;
    // without one, by 12.
    resize(window.width(), window.height() + 2 * toolBarHeight + kExtraFitHeight);
    fitting_ = false;
    RecalcLayout(true);
}

void QuelvarDocFrameWindow::ActivateFrame(int showCommand)
{
    platform::ChildFrame::ActivateFrame(showCommand);
    if (showCommand < 0 || showCommand == platform::kShow || showCommand == platform::kShowNA)
        RecalcLayout(true);
}

void QuelvarDocFrameWindow::PaintClient(QPainter& painter)
{
    const QRect r = Client()->rect();
    painter.fillRect(r, palette().color(QPalette::Button));
    // In a client area 600 high, dark lines fall on rows 0 and 598 and light ones on 1 and 599,
    // which gives the etched look.
    if (!isMaximized())
        return;
    const int right = r.width() - 1;
    const int bottom = r.height();
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, bottom - 2, right, bottom - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, right, 1);
    painter.drawLine(0, bottom - 1, right, bottom - 1);
}

void QuelvarDocFrameWindow::changeEvent(QEvent* event)
{
    platform::ChildFrame::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    GQXToolManager* tools = GQXToolManager::GetInstance();
    GQXImageView* view = ActiveImageView();
    if (!tools || !view)
        return;
    if (isActiveWindow())
        tools->SetView(view);
    else
        tools->ReleaseView(view);
}
