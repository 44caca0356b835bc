#pragma once
// The program's main window: an MDI area for the document frames, tool bars
// and a status bar. Its command actions carry their command id and are
// enabled and checked by the command chain at every idle pass.
#include "commandtarget.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class QAction;
class QMdiArea;

namespace platform {

class ChildFrame;

class MainFrame : public QMainWindow, public CommandTarget {
public:
    MainFrame();
    ~MainFrame() override;

    QMdiArea* MdiArea() const { return mdiArea_; }
    // The active document frame, or null.
    ChildFrame* MDIGetActive() const;
    void AddChildFrame(ChildFrame* frame);
    // Activates frame as soon as the main frame is enabled again.
    void ActivateWhenEnabled(ChildFrame* frame);

    // An action that runs command id through the chain when triggered.
    QAction* CreateCommandAction(unsigned id, QObject* parent);
    // Enables and checks every command action as the chain answers.
    void UpdateCommandActions();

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
    QMdiArea* mdiArea_;
    std::vector<QPointer<QAction>> actions_;
    QPointer<ChildFrame> activateWhenEnabled_;
};

} // namespace platform
