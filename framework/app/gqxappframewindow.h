#pragma once
// The framework's main frame: MDI area, a tool bar and a status bar with the
// message pane and the Caps, Num and Scroll Lock indicators. It refuses to
// close before it has been shown on screen once, and writes the window
// placement ("Settings"/"WindowPos") when it closes. It passes the requests
// of other programs for the clipboard's data to the current clipboard owner,
// and drops that owner (keeping the clipboard as it is) when another program
// takes the clipboard.
#include "platform/docview/mainframe.h"
#include "platform/system/memory.h"

#include <cstdint>

#include <string>

class QToolBar;

class GQXAppFrameWindow : public platform::MainFrame {
public:
    GQXAppFrameWindow();
    ~GQXAppFrameWindow() override;

    // Creates the bars from the frame's resources (tool bar resourceId); false when one fails.
    bool LoadFrame(unsigned resourceId);

    // 0, or -1 when the bar cannot be made.
    virtual int CreateToolBar();
    virtual int CreateStatusBar();
    virtual void SaveWindowPosition();

    // Pane 0 is the message pane, 1 to 3 the indicators.
    void SetPaneText(int pane, const std::string& text);
    void SetPaneTextById(int pane, unsigned id);

    // The current clipboard owner's rendering of format (a new block, the
    // caller's), or null when there is no owner or it cannot render.
    platform::BlockHandle RenderClipboardFormat(uint32_t format);

    QToolBar* ToolBar() const { return toolBar_; }
    bool FirstPaintPending() const { return firstPaintPending_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    unsigned resourceId_ = 2;
    QToolBar* toolBar_ = nullptr;
    bool firstPaintPending_ = true;
};

// Whether tool bars and buttons may take the flat look: Qt's always can.
inline bool HasFlatToolbarSupport() { return true; }
