/*
 * Lays out the order pane by hand, without a Qt layout: PlaceSheet runs on each resize and
 * whenever a sheet is set. Tool bar commands enter at the main frame if there is one, and OnCmdMsg
 * passes what arrives here to the sheet.
 */
#include "gqxorderviewcontainer.h"

#include "quelvarordertoolbar.h"

#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"
#include "platform/docview/view.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

// The height of a 36-point letter in pixels on the screen.
int LetterHeight()
{
    QFont font("Arial");
    font.setPointSize(36);
    return QFontMetrics(font).height();
}

} // namespace

// The strip's width is measured once here and stays fixed afterwards.
GQXOrderViewContainer::GQXOrderViewContainer(QWidget* parent)
    : QWidget(parent), stripWidth_(LetterHeight() + 8), toolBar_(new QuelvarOrderToolBar(this))
{
    toolBar_->SetCommandHandler([this](unsigned command) {
        platform::Application* app = platform::Application::Instance();
        if (platform::MainFrame* main = app ? app->GetMainFrame() : nullptr)
            main->RouteCommand(command);
        else
            RouteCommand(command);
    });
}

void GQXOrderViewContainer::SetOrderSheet(platform::View* sheet)
{
    // A sheet put in another's place is no longer shown.
    if (sheet_ && sheet_ != sheet)
        sheet_->hide();
    sheet_ = sheet;
    if (sheet_) {
        sheet_->setParent(this);
        // Qt hides a widget when its parent changes, so show must follow setParent.
        sheet_->show();
    }
    PlaceSheet();
}

void GQXOrderViewContainer::PlaceSheet()
{
    // The tool bar is placed first because the sheet's top and height are taken from its new
    // height.
    toolBar_->setGeometry(0, 0, width(), toolBar_->sizeHint().height());
    if (sheet_)
        sheet_->setGeometry(stripWidth_, toolBar_->height(), width() - stripWidth_, height() - toolBar_->height());
}

void GQXOrderViewContainer::resizeEvent(QResizeEvent*) { PlaceSheet(); }

void GQXOrderViewContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, toolBar_->height(), stripWidth_, height() - toolBar_->height()),
                     palette().color(QPalette::Button));
}

bool GQXOrderViewContainer::OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update)
{
    // A sheet without a document gets no commands.
    return sheet_ && sheet_->GetDocument() && sheet_->OnCmdMsg(id, phase, update);
}
