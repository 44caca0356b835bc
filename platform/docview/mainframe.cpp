#include "mainframe.h"

#include "application.h"
#include "childframe.h"
#include "commandupdate.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>

namespace platform {

MainFrame::MainFrame() : mdiArea_(new QMdiArea(this)) { setCentralWidget(mdiArea_); }

MainFrame::~MainFrame() = default;

ChildFrame* MainFrame::MDIGetActive() const { return dynamic_cast<ChildFrame*>(mdiArea_->currentSubWindow()); }

void MainFrame::AddChildFrame(ChildFrame* frame) { mdiArea_->addSubWindow(frame); }

void MainFrame::ActivateWhenEnabled(ChildFrame* frame) { activateWhenEnabled_ = frame; }

void MainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled() && activateWhenEnabled_) {
        mdiArea_->setActiveSubWindow(activateWhenEnabled_);
        activateWhenEnabled_ = nullptr;
    }
}

QAction* MainFrame::CreateCommandAction(unsigned id, QObject* parent)
{
    auto* action = new QAction(parent);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    actions_.push_back(action);
    return action;
}

void MainFrame::UpdateCommandActions()
{
    std::erase_if(actions_, [](const QPointer<QAction>& a) { return a.isNull(); });
    for (QAction* action : actions_) {
        CommandUpdate update(action->data().toUInt());
        update.DoUpdate(*this);
        action->setEnabled(update.IsEnabled());
        if (update.CheckChanged()) {
            action->setCheckable(true);
            action->setChecked(update.Check() != 0);
        }
    }
}

bool MainFrame::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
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
    if (app && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app)
        app->CloseAllDocuments();
    event->accept();
}

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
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
