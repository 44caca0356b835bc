#pragma once
// The framework's document frame: its one view keeps a size of its own
// choosing and sits centred in the client area with a sunken edge; a
// maximised frame shows an etched band at the top and the bottom; and the
// frame can fit its size to what the view wants, within the main window.
#include "gqmidleeventhandler.h"
#include "gqrect.h"

#include "platform/docview/childframe.h"

#include <QRect>

class GQXDocFrameWindow : public platform::ChildFrame, public GQMIdleEventHandler {
public:
    // Width of the sunken edge around the view.
    static constexpr int kEdge = 2;
    // Margin of the etched bands of a maximised frame.
    static constexpr int kBand = 3;

    GQXDocFrameWindow();
    ~GQXDocFrameWindow() override;

    virtual void ActivateView(platform::View* view, bool notify) { SetActiveView(view, notify); }
    // May change the view's size (only width and height count); the base leaves the whole area.
    virtual void AdjustViewRect(QRect& rect) {}
    virtual void GetMinClientRect(GQRect& rect);
    virtual void FitFrameToView();
    // result comes preset to current; true when the frame should take that size.
    virtual bool GetIdealClientRect(const GQRect& current, const GQRect& largest, GQRect& result);

    void RecalcLayout(bool notify = true) override;
    void ActivateFrame(int showCommand = -1) override;
    void PaintClient(QPainter& painter) override;
    void OnIdle() override {}

    void DeflateClientRect(QRect& rect) const { DeflateClientRect(*this, rect); }
    // Grows by the edge; unless edgeOnly, also to the frame's outer size.
    void ClientToFrameRect(QRect& rect, bool edgeOnly) const { ClientToFrameRect(*this, rect, edgeOnly); }

    // The same for any document frame (the editor's top-level frames share the border).
    static void DeflateClientRect(const platform::ChildFrame& frame, QRect& rect);
    static void ClientToFrameRect(const platform::ChildFrame& frame, QRect& rect, bool edgeOnly);
    // What a frame may grow to: from its client origin to the bottom-right
    // corner of the main window's client area, in its client coordinates,
    // inside the border. Without a main window, its own client area.
    static QRect LargestClientRect(const platform::ChildFrame& frame);
    // Keeps a frame at least this client size plus room for both scroll bars.
    static void KeepMinimumClientSize(platform::ChildFrame& frame, const GQRect& client);
    bool IsFitted() const { return fitted_; }

private:
    bool fitted_ = false;
};
