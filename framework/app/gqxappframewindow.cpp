/*
 * Keeps the main window from closing until its first exposure and saves its placement on close.
 * showEvent starts watching the native window, eventFilter clears firstPaintPending_ on exposure,
 * and closeEvent tests that flag. Clipboard requests are forwarded to the current owner, which is
 * dropped through GQXApplication when the data is lost.
 */
#include "gqxappframewindow.h"

#include "gqxapplication.h"
#include "gqxclipboard.h"
#include "windowposvalue.h"

#include "platform/docview/application.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

GQXAppFrameWindow::GQXAppFrameWindow()
{
    // Another program took the clipboard: drop the owner, leave their data.
    connect(&platform::Clipboard::Instance(), &platform::Clipboard::DataLost, this, [] {
        if (GQXApplication* app = GQXApplication::Instance())
            app->SetClipboardOwner(nullptr, true);
    });
}
GQXAppFrameWindow::~GQXAppFrameWindow() = default;

platform::BlockHandle GQXAppFrameWindow::RenderClipboardFormat(uint32_t format)
{
    platform::BlockHandle dib = nullptr;
    if (GQXClipboard* owner = GQXClipboard::GetOwner())
        owner->RenderFormat(format, &dib);
    return dib;
}

bool GQXAppFrameWindow::LoadFrame(unsigned resourceId)
{
    resourceId_ = resourceId;
    // When the tool bar fails, the status bar is not attempted.
    return CreateToolBar() == 0 && CreateStatusBar() == 0;
}

int GQXAppFrameWindow::CreateToolBar()
{
    toolBar_ = LoadToolBar(resourceId_);
    return toolBar_ ? 0 : -1;
}

int GQXAppFrameWindow::CreateStatusBar()
{
    CreateStatusIndicators();
    return 0;
}

void GQXAppFrameWindow::SaveWindowPosition()
{
    // The screen size is stored with the placement so that RestoreWindowPosition can reject it on
    // a smaller screen.
    std::string value = FormatWindowPos(platform::ScreenSize(), platform::GetWindowPlacement(this));
    if (platform::Application* app = platform::Application::Instance())
        app->WriteProfileString("Settings", "WindowPos", value);
}

void GQXAppFrameWindow::SetPaneText(int pane, const std::string& text)
{
    platform::MainFrame::SetPaneText(pane, QString::fromStdString(text));
}

void GQXAppFrameWindow::SetPaneTextById(int pane, unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    SetPaneText(pane, text ? text : "");
}

void GQXAppFrameWindow::closeEvent(QCloseEvent* event)
{
    // A refused close saves nothing either, so a placement from before the first exposure cannot
    // replace the stored one.
    if (firstPaintPending_) {
        event->ignore();
        return;
    }
    SaveWindowPosition();
    platform::MainFrame::closeEvent(event);
}

void GQXAppFrameWindow::showEvent(QShowEvent* event)
{
    // Expose events go to the native window, not to the widget, hence the filter. Installing it
    // again on a later show does not make it run twice.
    if (QWindow* w = windowHandle())
        w->installEventFilter(this);
    platform::MainFrame::showEvent(event);
}

bool GQXAppFrameWindow::eventFilter(QObject* watched, QEvent* event)
{
    // An Expose event also arrives when the window stops being visible, so isExposed() has to
    // confirm it.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        firstPaintPending_ = false;
    return platform::MainFrame::eventFilter(watched, event);
}
