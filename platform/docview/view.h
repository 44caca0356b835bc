#pragma once
// A view: a scrollable window that shows (part of) a document.
#include "commandtarget.h"

#include <QAbstractScrollArea>

class QPainter;

namespace platform {

class ChildFrame;
class Document;

class View : public QAbstractScrollArea, public CommandTarget {
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const { return document_; }
    // The child frame the view lives in, or null.
    ChildFrame* GetParentFrame() const;

    // Once, after the frame and the document are ready.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    // The document changed: the base repaints the whole view.
    virtual void OnUpdate(View* sender, long hint, void* hintObject);
    // The frame made this view active (activate) or another one.
    virtual void OnActivateView(bool activate, View* activated, View* deactivated) {}

    // The view, then its document.
    bool OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update) override;

protected:
    // Paints the viewport.
    virtual void OnDraw(QPainter& painter) {}
    void paintEvent(QPaintEvent* event) override;

private:
    friend class Document;
    Document* document_ = nullptr;
};

} // namespace platform
