#pragma once
// Quelvar's main window: the button bar at the top, the status bar at the
// bottom, and between them a splitter with the browsers' MDI area above the
// band and the order pane below it. Commands nothing else handles go to the
// order sheet, so its commands work wherever the focus is.
#include "framework/app/gqxappframewindow.h"

#include <string>

class GQXCustomSplitWnd;
class GQXOrderViewContainer;
class QLabel;
class QuelvarMDIClientWnd;
class QuelvarToolBar;

class GQXQuelvarAppFrameWindow : public GQXAppFrameWindow {
public:
    static constexpr unsigned kToolBarId = 1277;
    static constexpr unsigned kCmdViewToolbar = 59392;
    static constexpr unsigned kCmdWindowCascade = 57650;
    static constexpr unsigned kCmdWindowTile = 57652;
    static constexpr unsigned kCmdNextWindow = 41495;
    static constexpr unsigned kCmdPrevWindow = 41496;
    static constexpr unsigned kCmdSmallThumbnails = 601;
    static constexpr unsigned kCmdDetails = 603;
    static constexpr int kMinTopPane = 50;
    static constexpr int kStatusPaneWidth = 200;

    // temporaryFolder: the program's own, whose dropped files are deleted once opened.
    explicit GQXQuelvarAppFrameWindow(std::string temporaryFolder);
    ~GQXQuelvarAppFrameWindow() override;

    int CreateToolBar() override;
    int CreateStatusBar() override;

    // Pane 0 is the message pane, 1 the 200-pixel pane beside it.
    void SetStatusPaneText(int pane, const std::string& text);
    // Enables and checks the buttons of both bars as the command chain answers.
    void UpdateButtons();
    // Sizes the panes from "Settings"/"SplitInfo" (when saved on a screen no
    // larger than this one), else five sixths of the height above the band.
    void ApplySplitLayout();

    GQXCustomSplitWnd* Splitter() const { return splitter_; }
    GQXOrderViewContainer* OrderContainer() const { return orderContainer_; }
    QuelvarToolBar* MainToolBar() const { return buttons_; }
    QuelvarMDIClientWnd* ClientDrops() const { return clientDrops_; }
    QLabel* StatusPane() const { return statusPane_; }

    // The frame's own routing; what nothing handles (but the details view) goes to the order sheet.
    bool OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetViewModes(int mode);

    GQXCustomSplitWnd* splitter_;
    GQXOrderViewContainer* orderContainer_;
    QuelvarMDIClientWnd* clientDrops_;
    QuelvarToolBar* buttons_ = nullptr;
    QLabel* statusPane_ = nullptr;
    bool laidOut_ = false;
};
