#pragma once
// The base of the picture editor's window. Unlike the browse frames it is no
// MDI child but a top-level window of its own, owned by the main window, with
// its own task-bar entry. It fits its size to its view once (the editor's
// frame decides how through InitialZoom), shows etched lines at its top and
// bottom while maximised, tells the tool manager which view has the focus,
// and brings the main window back to the front when it goes.
#include "framework/app/gqmidleeventhandler.h"
#include "framework/text/gqrect.h"
#include "platform/docview/childframe.h"

#include <QRect>

class GQXImageView;

class QuelvarDocFrameWindow : public platform::ChildFrame, public GQMIdleEventHandler {
public:
    // Grown to the window size, the fitted client area gets this much height
    // beyond twice the height of a tool bar inside it.
    static constexpr int kExtraFitHeight = 12;

    QuelvarDocFrameWindow();
    ~QuelvarDocFrameWindow() override;

    // The editor's frame turns the client rectangle its zoom asked for into the
    // client size the window needs (room for scroll bars); the base leaves it.
    virtual void FitWindowRect(QRect& rect) {}
    // The smallest client area the window keeps (with room for both scroll bars).
    virtual void GetDefaultRect(GQRect& rect);
    // Sizes the window, without moving it, to the client area InitialZoom asks for.
    virtual void FitToView();
    // placement: the client area now; available: what the window may grow to;
    // result comes preset to placement. True when the window takes result's size.
    virtual bool InitialZoom(const GQRect& placement, const GQRect& available, GQRect& result);
    // The frame's tool bar, or null; the base has none.
    virtual QWidget* GetToolBar() { return nullptr; }
    // The editor view the tools work in (the active view); the editor's frame knows it, the base has none.
    virtual GQXImageView* ActiveImageView() const { return nullptr; }

    // The view fills the client area (between the lines while maximised);
    // until the window is fitted, the window is fitted first.
    void RecalcLayout(bool notify = true) override;
    void ActivateFrame(int showCommand = -1) override;
    void PaintClient(QPainter& painter) override;
    void OnIdle() override {}

    // The area inside the frame's border.
    void DeflateClientRect(QRect& rect) const;
    bool IsFitted() const { return fitted_; }

protected:
    // The window's activation is where its view gets or loses the focus.
    void changeEvent(QEvent* event) override;

private:
    bool fitted_ = false;
    bool fitting_ = false;
};
