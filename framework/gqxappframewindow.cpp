/*
 * Builds the main window's tool bar and status bar from resources, and links the window to the
 * clipboard owner and the saved settings. LoadFrame stores the resource id and creates both bars;
 * the status bar's three indicators can then be changed through SetPaneText. Showing the window
 * installs an event filter that waits for the first expose, and until then closeEvent refuses to
 * close. An accepted close saves the window position before the base class handles it.
 */
#include "gqxappframewindow.h"

#include "application.h"
#include "clipboard.h"
#include "gqxapplication.h"
#include "gqxclipboard.h"
#include "resourcestrings.h"
#include "toolbarresource.h"
#include "windowplacement.h"
#include "windowposvalue.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWindow>

namespace {

// Compares the name with a fixed table; a null or unlisted name gives an empty icon, so the button
// shows without a picture.
QIcon StandardIcon(const char* name)
{
    static const struct {
        const char* name;
        QStyle::StandardPixmap pixmap;
    } icons[] = {
        {"new", QStyle::SP_FileIcon},           {"open", QStyle::SP_DialogOpenButton},
        {"save", QStyle::SP_DialogSaveButton},  {"print", QStyle::SP_DriveNetIcon},
        {"help", QStyle::SP_DialogHelpButton},  {"about", QStyle::SP_MessageBoxInformation},
    };
    for (const auto& i : icons)
        if (name && qstrcmp(name, i.name) == 0)
            return QApplication::style()->standardIcon(i.pixmap);
    return QIcon();
}

// A command's string is "status prompt\ntool tip".
void DescribeAction(QAction* action, unsigned command)
{
    QString text = QString::fromUtf8(platform::LoadResourceString(command));
    // "Open a file\nOpen" gives the prompt "Open a file" and the tip "Open". Without a newline the
    // whole string serves as both.
    int newline = text.indexOf('\n');
    QString prompt = newline < 0 ? text : text.left(newline);
    QString tip = newline < 0 ? text : text.mid(newline + 1);
    action->setText(tip);
    action->setToolTip(tip);
    action->setStatusTip(prompt);
}

} // namespace

GQXAppFrameWindow::GQXAppFrameWindow()
{
    // Another program took the clipboard: drop the owner, leave their data.
    connect(&platform::Clipboard::Instance(), &platform::Clipboard::DataLost, this, [] {
        // The application object may be absent, in which case there is no owner to drop.
        if (GQXApplication* app = GQXApplication::Instance())
            app->SetClipboardOwner(nullptr, true);
    });
}
GQXAppFrameWindow::~GQXAppFrameWindow() = default;

platform::BlockHandle GQXAppFrameWindow::RenderClipboardFormat(uint32_t format)
{
    // Stays null when there is no clipboard owner, so the caller must expect a null handle.
    platform::BlockHandle dib = nullptr;
    if (GQXClipboard* owner = GQXClipboard::GetOwner())
        owner->RenderFormat(format, &dib);
    return dib;
}

bool GQXAppFrameWindow::LoadFrame(unsigned resourceId)
{
    // Must be set before CreateToolBar, which looks its buttons up by this id. If the tool bar
    // fails, the status bar is not created.
    resourceId_ = resourceId;
    return CreateToolBar() == 0 && CreateStatusBar() == 0;
}

int GQXAppFrameWindow::CreateToolBar()
{
    const std::vector<platform::ToolBarButton>* buttons = platform::FindToolBarResource(resourceId_);
    if (!buttons)
        return -1;
    toolBar_ = new QToolBar(this);
    // Qt identifies a tool bar by its object name when window state is saved and restored.
    toolBar_->setObjectName("toolbar");
    toolBar_->setMovable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    for (const platform::ToolBarButton& b : *buttons) {
        // Command 0 marks a separator and gets no action.
        if (b.command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = CreateCommandAction(b.command, toolBar_);
        action->setIcon(StandardIcon(b.icon));
        DescribeAction(action, b.command);
        toolBar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    return 0;
}

int GQXAppFrameWindow::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    const unsigned ids[3] = {kCapsString, kNumString, kScrollString};
    for (int i = 0; i < 3; ++i) {
        const char* text = platform::LoadResourceString(ids[i]);
        indicators_[i] = new QLabel(QString::fromUtf8(text ? text : ""), bar);
        indicators_[i]->setFrameShape(QFrame::StyledPanel);
        indicators_[i]->setFrameShadow(QFrame::Sunken);
        indicators_[i]->setAlignment(Qt::AlignCenter);
        // Measured after the text and frame are set, because the size hint depends on both.
        indicators_[i]->setMinimumWidth(indicators_[i]->sizeHint().width() + 8);
        // The lock state of the keyboard is not known here: the indicators show dimmed.
        indicators_[i]->setEnabled(false);
        bar->addPermanentWidget(indicators_[i]);
    }
    return 0;
}

void GQXAppFrameWindow::SaveWindowPosition()
{
    std::string value = FormatWindowPos(platform::ScreenSize(), platform::GetWindowPlacement(this));
    if (platform::Application* app = platform::Application::Instance())
        app->WriteProfileString("Settings", "WindowPos", value);
}

// Pane 0 is the message area; panes 1 to 3 map to indicators_[0] to indicators_[2]. Other numbers,
// and an indicator that is null, are ignored.
void GQXAppFrameWindow::SetPaneText(int pane, const std::string& text)
{
    if (pane == 0)
        statusBar()->showMessage(QString::fromStdString(text));
    else if (pane >= 1 && pane <= 3 && indicators_[pane - 1])
        indicators_[pane - 1]->setText(QString::fromStdString(text));
}

void GQXAppFrameWindow::SetPaneTextById(int pane, unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    SetPaneText(pane, text ? text : "");
}

void GQXAppFrameWindow::closeEvent(QCloseEvent* event)
{
    // Until the first expose the close request is dropped, not postponed: the user has to close
    // again.
    if (firstPaintPending_) {
        event->ignore();
        return;
    }
    SaveWindowPosition();
    platform::MainFrame::closeEvent(event);
}

void GQXAppFrameWindow::showEvent(QShowEvent* event)
{
    // The native window handle may not exist before the window is shown, so the filter is
    // installed here. Showing again does no harm, since Qt does not keep the same filter twice on
    // one object.
    if (QWindow* w = windowHandle())
        w->installEventFilter(this);
    platform::MainFrame::showEvent(event);
}

bool GQXAppFrameWindow::eventFilter(QObject* watched, QEvent* event)
{
    // An expose event also arrives when a window stops being visible, hence the isExposed test.
    // The event is only observed and still goes on to the base class.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        firstPaintPending_ = false;
    return platform::MainFrame::eventFilter(watched, event);
}
