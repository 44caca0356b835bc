#pragma once
// A view: a scrollable window that shows (part of) a document.
#include "commandtarget.h"

#include <QAbstractScrollArea>

class QPainter;
class QPrinter;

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

    // Printing: the commands a view may route to (see EnablePrintCommands).
    static constexpr unsigned kCmdFilePrint = 57607;
    static constexpr unsigned kCmdFilePrintPreview = 57609;
    // The print dialog on the program's printer, then PrintTo.
    void OnFilePrint();
    // The print preview window, drawing through PrintTo.
    void OnFilePrintPreview();
    // Draws the document on one page of printer with OnDraw; false when the printer cannot start.
    bool PrintTo(QPrinter& printer);
    // Whether painter draws on a printer (or its preview) rather than on the screen.
    static bool IsPrinting(const QPainter& painter);

protected:
    // Routes Print and Print Preview to this view.
    void EnablePrintCommands();
    // Paints the viewport.
    virtual void OnDraw(QPainter& painter) {}
    void paintEvent(QPaintEvent* event) override;

private:
    friend class Document;
    Document* document_ = nullptr;
};

} // namespace platform
