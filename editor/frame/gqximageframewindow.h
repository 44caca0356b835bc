#pragma once
// A picture's editor window: a top-level window with one editor view, the
// editor's own menu, keys and tool bar (resource 3), and the zoom in its
// title. It opens at the largest zoom, 100 percent or a whole reduction up
// to 1/8, that shows the whole picture in the space offered, sized to the
// zoomed picture.
#include "app/frames/quelvardocframewindow.h"
#include "platform/docview/commandactions.h"

#include <QString>

class QMenuBar;
class QToolBar;

class GQXImageFrameWindow : public QuelvarDocFrameWindow {
public:
    static constexpr unsigned kResource = 3; // menu, keys, tool bar and its bitmap
    static constexpr unsigned kCmdCrop = 33430;
    static constexpr unsigned kCmdRedEye = 33739;
    static constexpr int kLargestInitialReduction = 8;

    // Null when the editor's tool bar resource is missing.
    static GQXImageFrameWindow* Create();
    ~GQXImageFrameWindow() override;

    // " (50%)" behind the title; empty without a view or at 100 percent.
    static QString GetZoomText(const GQXImageView* view);
    // The frame's number among its document's windows; 0 while it is the only one.
    int WindowNumber() const;

    // "title[:n][ (zoom%)]".
    void OnUpdateFrameTitle() override;
    // The client size the zoomed picture needs, with room for the scroll bars it will show.
    void FitWindowRect(QRect& rect) override;
    bool InitialZoom(const GQRect& placement, const GQRect& available, GQRect& result) override;
    QWidget* GetToolBar() override;
    GQXImageView* ActiveImageView() const override;
    // The menu, tool bar and keys follow the command chain (at once when shown, then at idle).
    void ActivateFrame(int showCommand = -1) override;
    void OnIdle() override;

    QMenuBar* MenuBar() const { return menuBar_; }
    QToolBar* ToolBar() const { return toolBar_; }

private:
    GQXImageFrameWindow();
    void CreateToolBar();

    platform::CommandActions commands_{*this};
    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};
