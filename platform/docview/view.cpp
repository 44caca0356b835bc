/*
 * Draws a document view on screen and on paper through one OnDraw, and passes commands along.
 * paintEvent and PrintTo each open a painter on their own device and hand it to OnDraw; both print
 * commands end in PrintTo, on the application's printer. A command goes to the view's own handlers
 * first, then to the document if there is one.
 */
#include "view.h"

#include "childframe.h"
#include "document.h"

#include "application.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace platform {

View::View(QWidget* parent) : QAbstractScrollArea(parent) {}

View::~View()
{
    // The frame is found by walking the parent widgets, so the view must still have its parents at
    // this point.
    if (ChildFrame* f = GetParentFrame())
        f->ViewDestroyed(this);
    if (document_)
        document_->RemoveView(this);
}

ChildFrame* View::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = dynamic_cast<ChildFrame*>(w))
            return f;
    return nullptr;
}

void View::OnUpdate(View*, long, void*) { viewport()->update(); }

bool View::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    if (HandleOwn(id, phase, update))
        return true;
    return document_ && document_->OnCmdMsg(id, phase, update);
}

void View::OnFilePrint()
{
    Application* app = Application::Instance();
    if (!app)
        return;
    QPrinter& printer = app->Printer();
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void View::OnFilePrintPreview()
{
    Application* app = Application::Instance();
    if (!app)
        return;
    QPrintPreviewDialog preview(&app->Printer(), this);
    // The dialog can ask for its pages more than once, so PrintTo may run several times per
    // preview.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintTo(*printer); });
    preview.exec();
}

bool View::PrintTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    OnDraw(painter);
    return painter.end();
}

bool View::IsPrinting(const QPainter& painter)
{
    // device() is null while the painter is not active.
    return painter.device() && painter.device()->devType() == QInternal::Printer;
}

void View::EnablePrintCommands()
{
    OnCommand(kCmdFilePrint, [this] { OnFilePrint(); });
    OnCommand(kCmdFilePrintPreview, [this] { OnFilePrintPreview(); });
}

void View::paintEvent(QPaintEvent*)
{
    // A scroll area shows its content on the viewport, so the painter opens there and not on the
    // view itself.
    QPainter painter(viewport());
    OnDraw(painter);
}

} // namespace platform
