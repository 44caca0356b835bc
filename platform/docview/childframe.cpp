/*
 * Ties a document's window to its view: a client widget turns resize and paint events into
 * RecalcLayout and PaintClient, and the frame remembers the active view. AttachView must come
 * before InitialUpdateFrame, which updates the views, notifies the active one and shows the frame.
 * Closing runs through closeEvent, which asks the document, or DestroyFrame, which does not;
 * destroying_ marks a frame already on its way out.
 */
#include "childframe.h"

#include "application.h"
#include "document.h"
#include "mainframe.h"
#include "view.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {

// The client area: tells the frame when to lay out and what to paint.
class FrameClient final : public QWidget {
public:
    explicit FrameClient(ChildFrame* frame) : frame_(frame) {}

protected:
    void resizeEvent(QResizeEvent*) override { frame_->RecalcLayout(true); }
    // Clicks on the area around the view do nothing (they do not reach the frame's border handling).
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        frame_->PaintClient(painter);
    }

private:
    ChildFrame* frame_;
};

} // namespace

ChildFrame::ChildFrame(Kind kind) : kind_(kind), client_(new FrameClient(this))
{
    // An accepted close deletes the frame, and the client with it, since setWidget makes the
    // client its child.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(client_);
}

ChildFrame::~ChildFrame() = default;

void ChildFrame::SetActiveView(View* view, bool notify)
{
    View* old = activeView_;
    if (old == view)
        return;
    // The member changes before the notifications, so a view that calls GetActiveView from
    // OnActivateView already sees the new one. The old view hears first.
    activeView_ = view;
    if (notify) {
        if (old)
            old->OnActivateView(false, view, old);
        if (view)
            view->OnActivateView(true, view, old);
    }
    if (view)
        view->setFocus();
}

Document* ChildFrame::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

void ChildFrame::ActivateFrame(int showCommand)
{
    if (showCommand < 0)
        show();
    else
        ShowWindow(this, static_cast<unsigned>(showCommand));
    // These four show commands must not take the activation from another window, so raising is
    // skipped for them.
    if (IsTopLevel() && showCommand != kShowNoActivate && showCommand != kShowNA && showCommand != kShowMinNoActive &&
        showCommand != kShowHide) {
        raise();
        activateWindow();
    }
    if (QMdiArea* area = mdiArea()) {
        area->setActiveSubWindow(this);
        // While a progress dialog holds the main window disabled, activation
        // does not last: the main frame activates this frame once it is enabled.
        if (auto* main = dynamic_cast<MainFrame*>(area->window()); main && !main->isEnabled())
            main->ActivateWhenEnabled(this);
    }
}

// Resize events can arrive before a view is attached; then there is nothing to place.
void ChildFrame::RecalcLayout(bool)
{
    if (activeView_)
        activeView_->setGeometry(client_->rect());
}

void ChildFrame::OnUpdateFrameTitle()
{
    if (Document* d = GetActiveDocument())
        setWindowTitle(QString::fromStdString(d->GetTitle()));
    // The main frame's title follows only the current subwindow, so a background frame leaves it
    // alone.
    if (QMdiArea* area = mdiArea(); area && area->currentSubWindow() == this)
        if (auto* main = dynamic_cast<MainFrame*>(area->window()))
            main->UpdateFrameTitle();
}

void ChildFrame::AttachView(View* view, Document* document)
{
    view->setParent(client_);
    if (document)
        document->AddView(view);
    // The first view becomes active silently; InitialUpdateFrame sends its activation once it has
    // been updated.
    if (!activeView_)
        SetActiveView(view, false);
    // Reparenting hides a widget, so the view has to be shown again.
    view->show();
}

void ChildFrame::InitialUpdateFrame(Document* document, bool makeVisible)
{
    for (View* v : client_->findChildren<View*>(Qt::FindDirectChildrenOnly))
        v->OnInitialUpdate();
    if (activeView_)
        activeView_->OnActivateView(true, activeView_, activeView_);
    OnUpdateFrameTitle();
    if (makeVisible)
        ActivateFrame();
}

void ChildFrame::DestroyFrame()
{
    if (destroying_)
        return;
    // The flag makes a second call harmless and lets a later closeEvent pass without asking the
    // document. Deletion waits for the event loop, so callers still using the frame can return
    // first.
    destroying_ = true;
    hide();
    deleteLater();
}

void ChildFrame::ViewDestroyed(View* view)
{
    if (activeView_ == view)
        activeView_ = nullptr;
}

bool ChildFrame::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    if (activeView_ && activeView_->OnCmdMsg(id, phase, update))
        return true;
    if (HandleOwn(id, phase, update))
        return true;
    Application* app = Application::Instance();
    return app && app->OnCmdMsg(id, phase, update);
}

void ChildFrame::closeEvent(QCloseEvent* event)
{
    if (destroying_) {
        event->accept();
        return;
    }
    Document* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    if (document) {
        // With one view here and another in a second frame, otherFrame is true: only this frame's
        // views leave the document, which stays open. When every view is in this frame, the whole
        // document closes instead.
        bool otherFrame = false;
        for (View* v : document->GetViews())
            otherFrame = otherFrame || v->GetParentFrame() != this;
        if (!otherFrame) {
            document->OnCloseDocument(); // destroys this frame too
            event->accept();
            return;
        }
        for (View* v : client_->findChildren<View*>(Qt::FindDirectChildrenOnly))
            document->RemoveView(v);
    }
    destroying_ = true;
    QMdiSubWindow::closeEvent(event);
}

} // namespace platform
