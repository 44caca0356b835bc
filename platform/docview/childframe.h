#pragma once
// A document's window: inside the main frame's MDI area, or a top-level
// window of its own that the main frame owns (closed and destroyed with it)
// and that has its own task-bar entry. Its client area holds the view; the
// frame decides where the view goes (RecalcLayout) and may paint the client
// area around it (PaintClient).
#include "commandtarget.h"

#include <QMdiSubWindow>

#include <string>

class QPainter;

namespace platform {

class Document;
class View;

class ChildFrame : public QMdiSubWindow, public CommandTarget {
public:
    enum class Kind { MdiChild, TopLevel };

    explicit ChildFrame(Kind kind = Kind::MdiChild);
    ~ChildFrame() override;

    bool IsTopLevel() const { return kind_ == Kind::TopLevel; }

    // The area the view lives in.
    QWidget* Client() const { return client_; }

    View* GetActiveView() const { return activeView_; }
    virtual void SetActiveView(View* view, bool notify = true);
    Document* GetActiveDocument() const;

    // Shows the frame (show command, -1 for the usual one) and activates it.
    virtual void ActivateFrame(int showCommand = -1);
    // Places the view in the client area; the base makes it fill the area.
    virtual void RecalcLayout(bool notify = true);
    // Paints the client area around the view.
    virtual void PaintClient(QPainter& painter) {}
    // Titles the frame after its document.
    virtual void OnUpdateFrameTitle();

    // Puts the view into the client area and attaches it to the document.
    void AttachView(View* view, Document* document);
    // Runs the views' initial update and shows the frame when makeVisible is set.
    void InitialUpdateFrame(Document* document, bool makeVisible);
    // Closes the frame without asking its document.
    void DestroyFrame();
    void ViewDestroyed(View* view);

    // The active view (and through it the document and template), then the frame, then the application.
    bool OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Kind kind_;
    QWidget* client_;
    View* activeView_ = nullptr;
    bool destroying_ = false;
};

} // namespace platform
