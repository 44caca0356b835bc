/*
 * Makes a top-level help window whose tool bar and browser view share the client area. The buttons
 * send their commands through RouteCommand instead of calling the view, so the frame needs no
 * pointer to it. The size comes from a value shared by all these frames, which must be set before
 * a frame is constructed to affect it.
 */
#include "gqhtmlframe.h"

#include "gqhtmlview.h"

#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolBar>

namespace {
// Holds 600 by 450 until SetNextWindowSize changes it; the new size then stays for later windows
// too.
QSize& NextSize()
{
    static QSize size {600, 450};
    return size;
}
} // namespace

void GQHtmlFrame::SetNextWindowSize(QSize size) { NextSize() = size; }

GQHtmlFrame::GQHtmlFrame() : platform::ChildFrame(Kind::TopLevel), toolBar_(new QToolBar(Client()))
{
    toolBar_->setObjectName(QStringLiteral("toolbar%1").arg(kToolBarId));
    toolBar_->setIconSize(QSize(16, 15));
    const std::pair<unsigned, QStyle::StandardPixmap> buttons[] = {{GQHtmlView::kCmdBack, QStyle::SP_ArrowBack},
                                                                   {GQHtmlView::kCmdForward, QStyle::SP_ArrowForward}};
    for (auto [command, icon] : buttons) {
        QAction* action = toolBar_->addAction(style()->standardIcon(icon),
                                              command == GQHtmlView::kCmdBack ? QStringLiteral("Back")
                                                                              : QStringLiteral("Forward"));
        action->setObjectName(QStringLiteral("command%1").arg(command));
        // Through the command chain, so the view's handlers answer.
        connect(action, &QAction::triggered, this, [this, command] { RouteCommand(command); });
    }
    resize(NextSize());
}

void GQHtmlFrame::RecalcLayout(bool)
{
    int bar = toolBar_->sizeHint().height();
    toolBar_->setGeometry(0, 0, Client()->width(), bar);
    // With a client height of 450 and a bar of 26, the view gets 424; std::max keeps the height
    // from going negative in a very small window.
    if (QWidget* view = GetActiveView())
        view->setGeometry(0, bar, Client()->width(), std::max(0, Client()->height() - bar));
}

void GQHtmlFrame::showEvent(QShowEvent* event)
{
    platform::ChildFrame::showEvent(event);
    // Only the first showing places the window, so one the user has moved stays put when shown
    // again.
    if (placed_ || parentWidget())
        return;
    placed_ = true;
    platform::Application* app = platform::Application::Instance();
    QWidget* main = app ? app->GetMainFrame() : nullptr;
    // For a main window centred on (800, 500), a 600 by 450 window moves to (500, 275).
    if (main && main->isVisible())
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
}
