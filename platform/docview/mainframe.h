#pragma once
// The program's main window: an MDI area for the document frames, tool bars
// and a status bar. Its command actions carry their command id and are
// enabled and checked by the command chain at every idle pass.
#include "commandactions.h"
#include "commandtarget.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace platform {

class ChildFrame;
struct MenuItem;

class MainFrame : public QMainWindow, public CommandTarget {
public:
    MainFrame();
    ~MainFrame() override;

    QMdiArea* MdiArea() const { return mdiArea_; }
    // The active document frame, or null.
    ChildFrame* MDIGetActive() const;
    void AddChildFrame(ChildFrame* frame);
    // Takes over a top-level document frame: it stays a window of its own
    // (own task-bar entry) and is closed and destroyed with the main frame.
    void AddTopLevelFrame(ChildFrame* frame);
    // The top-level frames still open, oldest first.
    std::vector<ChildFrame*> TopLevelFrames() const;
    // Activates frame as soon as the main frame is enabled again.
    void ActivateWhenEnabled(ChildFrame* frame);

    // An action that runs command id through the chain when triggered.
    QAction* CreateCommandAction(unsigned id, QObject* parent);
    // Enables and checks every command action as the chain answers.
    void UpdateCommandActions();

    // Status-bar indicator strings (Caps, Num and Scroll Lock).
    static constexpr unsigned kCapsString = 59137;
    static constexpr unsigned kNumString = 59138;
    static constexpr unsigned kScrollString = 59139;
    // What the message pane says while no prompt is shown.
    static constexpr unsigned kIdleMessageString = 57345;

    // Adds tool bar resource id at the top; null when no such resource exists.
    QToolBar* LoadToolBar(unsigned id);
    // The status bar: the message pane (the idle message under the prompts)
    // and the three lock indicators.
    void CreateStatusIndicators();
    // Pane 0 is the message pane, 1 to 3 the indicators.
    void SetPaneText(int pane, const QString& text);
    // The menu bar shown while no document frame is active (menu resource id);
    // while one is, the menu of its document's template takes its place.
    void SetFrameMenu(unsigned id);
    unsigned ShownMenu() const { return shownMenu_; }
    // The program's title; while a document frame is active the window shows
    // "title - document title". Without it the window title is left alone.
    void SetTitle(const QString& title);
    void UpdateFrameTitle();

    // The active frame's chain, then the main frame, then the application.
    bool OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update) override;

protected:
    // Closing the main frame asks the documents, closes them and ends the program.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Files dropped on the frame (once the program accepts drops) are opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnSubWindowActivated();
    void ShowMenu(unsigned id);
    // The keys of accelerator table id (those of the menu shown before go).
    void AddAccelerators(unsigned id);
    void FillMenu(QMenu* menu, const std::vector<MenuItem>& items);
    void FillRecentFiles(QMenu* menu);
    void FillWindowList(QMenu* menu);

    QMdiArea* mdiArea_;
    std::vector<QPointer<QAction>> accelerators_; // the keys of the accelerator table shown
    QLabel* indicators_[3] = {};
    unsigned frameMenu_ = 0;
    unsigned shownMenu_ = 0;
    QString title_;
    CommandActions commands_{*this};
    std::vector<QPointer<ChildFrame>> topLevelFrames_;
    QPointer<ChildFrame> activateWhenEnabled_;
};

} // namespace platform
