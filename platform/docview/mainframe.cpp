/*
 * Runs the main window: it places document frames, builds menus and tool bars, and passes commands
 * along. A change of the active MDI window leads to OnSubWindowActivated, which refreshes the
 * title and lets ShowMenu swap in the menu and accelerators of the active document's template, or
 * the frame menu when there is none. Commands go to the active frame first, then to this window,
 * then to the application. Top-level frames are tracked through weak pointers, because they can be
 * destroyed on their own while the main window stays open.
 */
#include "mainframe.h"

#include <algorithm>

#include "application.h"
#include "childframe.h"
#include "commandactions.h"
#include "commandicons.h"
#include "commandupdate.h"
#include "doctemplate.h"
#include "document.h"
#include "menuresource.h"
#include "resourcestrings.h"
#include "toolbarresource.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>

namespace platform {

MainFrame::MainFrame() : mdiArea_(new QMdiArea(this))
{
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });
}

MainFrame::~MainFrame()
{
    // Closing the area's windows on the way out must not reach this half-destroyed frame.
    disconnect(mdiArea_, nullptr, this, nullptr);
    // Top-level frames have no parent widget to take them along.
    for (ChildFrame* frame : TopLevelFrames())
        delete frame;
}

// currentSubWindow still answers when the program's active window is another one, such as a
// top-level frame. The cast gives null when there is no window or it isn't a ChildFrame.
ChildFrame* MainFrame::MDIGetActive() const { return dynamic_cast<ChildFrame*>(mdiArea_->currentSubWindow()); }

void MainFrame::AddChildFrame(ChildFrame* frame)
{
    // A frame nobody sized takes three quarters of the area, as a new document
    // window always did; its client has no size of its own, so the area would
    // open it as a bare title bar.
    bool sized = frame->testAttribute(Qt::WA_Resized);
    // Both flags are read before addSubWindow, which may itself size or move the frame and so hide
    // whether the caller did.
    bool placed = frame->testAttribute(Qt::WA_Moved);
    // Counted before the frame joins the area, so the first window gets offset 0.
    const int others = int(mdiArea_->subWindowList().size());
    mdiArea_->addSubWindow(frame);
    if (!sized)
        frame->resize(std::max(200, mdiArea_->width() * 3 / 4), std::max(150, mdiArea_->height() * 3 / 4));
    // New windows cascade from the top left, one title bar apart, starting
    // over when the next would leave the area (the area would otherwise put
    // it beside the others, mostly out of sight).
    if (!placed) {
        const int step = std::max(1, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame));
        const int fitX = (mdiArea_->width() - frame->width()) / step;
        const int fitY = (mdiArea_->height() - frame->height()) / step;
        // In an 800 by 600 area with a 600 by 450 frame and a step of 25, fitX is 8 and fitY is 6,
        // which gives 7 positions; the eighth window starts again at the corner. A frame larger
        // than the area gets the single position 0.
        const int positions = std::max(1, std::min(fitX, fitY) + 1);
        const int n = others % positions;
        frame->move(n * step, n * step);
    }
}

void MainFrame::AddTopLevelFrame(ChildFrame* frame)
{
    // Entries whose frames are gone have turned null and are dropped here, so the list doesn't
    // grow with each frame ever opened.
    std::erase_if(topLevelFrames_, [](const QPointer<ChildFrame>& f) { return f.isNull(); });
    topLevelFrames_.push_back(frame);
    // No parent widget: a window with a parent becomes its transient, which
    // task bars leave out. A frame nobody sized takes three quarters of the main window.
    if (!frame->testAttribute(Qt::WA_Resized))
        frame->resize(std::max(200, width() * 3 / 4), std::max(150, height() * 3 / 4));
}

std::vector<ChildFrame*> MainFrame::TopLevelFrames() const
{
    std::vector<ChildFrame*> frames;
    for (const QPointer<ChildFrame>& f : topLevelFrames_)
        if (f)
            frames.push_back(f);
    return frames;
}

void MainFrame::ActivateWhenEnabled(ChildFrame* frame) { activateWhenEnabled_ = frame; }

void MainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event arrives for disabling as well, hence the isEnabled test. The request is cleared
    // after use, so later enabling doesn't take the activation away from another window.
    if (event->type() == QEvent::EnabledChange && isEnabled() && activateWhenEnabled_) {
        mdiArea_->setActiveSubWindow(activateWhenEnabled_);
        activateWhenEnabled_ = nullptr;
    }
}

QAction* MainFrame::CreateCommandAction(unsigned id, QObject* parent) { return commands_.Create(id, parent); }

void MainFrame::UpdateCommandActions() { commands_.Update(); }


QToolBar* MainFrame::LoadToolBar(unsigned id)
{
    const std::vector<ToolBarButton>* buttons = FindToolBarResource(id);
    if (!buttons)
        return nullptr;
    auto* bar = new QToolBar(this);
    bar->setObjectName("toolbar");
    bar->setMovable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const ToolBarButton& b : *buttons) {
        // Command 0 marks a separator in the button list.
        if (b.command == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = CreateCommandAction(b.command, bar);
        action->setIcon(CommandIcon(b.icon));
        DescribeAction(action, b.command, true);
        bar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

void MainFrame::CreateStatusIndicators()
{
    QStatusBar* bar = statusBar();
    // The stretch of 1 lets the idle message take the room that the permanent indicators leave.
    if (const char* idle = LoadResourceString(kIdleMessageString))
        bar->addWidget(new QLabel(QString::fromUtf8(idle), bar), 1);
    const unsigned ids[3] = {kCapsString, kNumString, kScrollString};
    for (int i = 0; i < 3; ++i) {
        const char* text = LoadResourceString(ids[i]);
        indicators_[i] = new QLabel(QString::fromUtf8(text ? text : ""), bar);
        indicators_[i]->setFrameShape(QFrame::StyledPanel);
        indicators_[i]->setFrameShadow(QFrame::Sunken);
        indicators_[i]->setAlignment(Qt::AlignCenter);
        indicators_[i]->setMinimumWidth(indicators_[i]->sizeHint().width() + 8);
        // The lock state of the keyboard is not known here: the indicators show dimmed.
        indicators_[i]->setEnabled(false);
        bar->addPermanentWidget(indicators_[i]);
    }
}

// Text for pane 0 is a status message without a timeout, which covers the idle label until it is
// replaced or cleared. Other panes are ignored when out of range or when CreateStatusIndicators
// has not run yet.
void MainFrame::SetPaneText(int pane, const QString& text)
{
    if (pane == 0)
        statusBar()->showMessage(text);
    else if (pane >= 1 && pane <= 3 && indicators_[pane - 1])
        indicators_[pane - 1]->setText(text);
}

void MainFrame::SetFrameMenu(unsigned id)
{
    frameMenu_ = id;
    // With a document frame active the id is only remembered; OnSubWindowActivated uses it once no
    // template menu applies.
    if (!MDIGetActive())
        ShowMenu(id);
}

void MainFrame::SetTitle(const QString& title)
{
    title_ = title;
    UpdateFrameTitle();
}

void MainFrame::UpdateFrameTitle()
{
    if (title_.isEmpty())
        return;
    QString title = title_;
    if (ChildFrame* child = MDIGetActive())
        if (Document* document = child->GetActiveDocument(); document && !document->GetTitle().empty())
            title += " - " + QString::fromStdString(document->GetTitle());
    setWindowTitle(title);
}

void MainFrame::OnSubWindowActivated()
{
    UpdateFrameTitle();
    // The frame menu is the fallback at each step: no active frame, no document, no template, or a
    // template without a menu resource.
    unsigned id = frameMenu_;
    if (ChildFrame* child = MDIGetActive())
        if (Document* document = child->GetActiveDocument())
            if (DocTemplate* t = document->GetDocTemplate(); t && FindMenuResource(t->ResourceId()))
                id = t->ResourceId();
    ShowMenu(id);
}

void MainFrame::ShowMenu(unsigned id)
{
    // Activating another window of the same kind changes nothing, so the menu isn't rebuilt. An
    // unknown id keeps the present menu.
    if (id == shownMenu_ || !FindMenuResource(id))
        return;
    shownMenu_ = id;
    QMenuBar* bar = menuBar();
    bar->clear(); // deletes the old menus and with them their command actions
    FillMenu(nullptr, *FindMenuResource(id));
    AddAccelerators(id);
    // The new actions need their enabled and checked states now rather than at the next update.
    UpdateCommandActions();
}

void MainFrame::AddAccelerators(unsigned id)
{
    // The weak pointers make this correct for actions already destroyed elsewhere: they read as
    // null, and deleting null does nothing.
    for (QAction* old : accelerators_)
        delete old;
    accelerators_.clear();
    for (QAction* action : commands_.AddAccelerators(this, id))
        accelerators_.push_back(action);
}

void MainFrame::FillMenu(QMenu* menu, const std::vector<MenuItem>& items)
{
    // The callback serves the lists that change at run time. The recent files are filled at once
    // and again before each showing; any other such item is taken as the window list and filled
    // only when its menu opens.
    commands_.FillMenu(menuBar(), menu, items, [this](QMenu* list, const MenuItem& item) {
        if (item.command == kMenuRecentFiles) {
            FillRecentFiles(list);
            connect(list, &QMenu::aboutToShow, this, [this, list] { FillRecentFiles(list); });
        } else {
            connect(list, &QMenu::aboutToShow, this, [this, list] { FillWindowList(list); });
        }
    });
}

void MainFrame::FillRecentFiles(QMenu* menu)
{
    QAction* marker = nullptr;
    // actions() returns a list of its own, so entries can be removed from the menu during the
    // loop. The marker is kept, and the old file entries leave the menu now but are destroyed
    // later by the event loop.
    for (QAction* a : menu->actions()) {
        if (a->property("recentMarker").isValid())
            marker = a;
        else if (a->property("recentFile").isValid()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    if (!marker) {
        // An invisible action keeps the list's place in the menu.
        marker = new QAction(menu);
        marker->setVisible(false);
        marker->setProperty("recentMarker", true);
        menu->addAction(marker);
    }
    Application* app = Application::Instance();
    if (!app)
        return;
    const std::vector<std::string>& files = app->RecentFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Command ids count up from kMenuRecentFiles, so the id tells which entry was chosen: the
        // third file has index 2, id kMenuRecentFiles + 2 and the label number 3.
        QAction* action = CreateCommandAction(kMenuRecentFiles + static_cast<unsigned>(i), menu);
        action->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])));
        action->setProperty("recentFile", static_cast<int>(i));
        // Each entry goes in just before the marker and so after the previous one, which keeps the
        // order of RecentFiles.
        menu->insertAction(marker, action);
    }
}

void MainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (a->property("windowItem").isValid()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    if (windows.isEmpty())
        return;
    // The separator carries the same property as the window entries, so the next refill removes it
    // too and separators don't pile up.
    menu->addSeparator()->setProperty("windowItem", true);
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        QAction* action = menu->addAction(QString("&%1 %2").arg(++n).arg(w->windowTitle()));
        action->setProperty("windowItem", true);
        action->setCheckable(true);
        action->setChecked(w == mdiArea_->activeSubWindow());
        connect(action, &QAction::triggered, mdiArea_, [this, w] { mdiArea_->setActiveSubWindow(w); });
    }
}

bool MainFrame::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    // A handled command stops here, so a document or view can override what the main frame or the
    // application would do with the same id.
    if (ChildFrame* child = MDIGetActive(); child && child->OnCmdMsg(id, phase, update))
        return true;
    if (HandleOwn(id, phase, update))
        return true;
    Application* app = Application::Instance();
    return app && app->OnCmdMsg(id, phase, update);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    Application* app = Application::Instance();
    // The question comes before anything is closed, so a refusal leaves the window and its
    // documents open.
    if (app && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app)
        app->CloseAllDocuments();
    // Frames without a document (or whose document kept them) go with the main frame.
    for (ChildFrame* frame : TopLevelFrames())
        frame->DestroyFrame();
    event->accept();
}

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    // Links to anything but local files are skipped, so a drag holding only web links gives an
    // empty list and is not accepted.
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

void MainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event)
{
    // The list is built again from the drop's own data; a mixed drop opens its local files and
    // ignores the rest.
    QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    if (Application* app = Application::Instance())
        for (const QString& file : files)
            app->OpenDocumentFile(file.toStdString());
}

} // namespace platform
