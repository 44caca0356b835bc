/*
 * Holds a folder tree and a contact sheet side by side in a frame the user can't close. One
 * constructor builds the splitter, the other adopts a finished one, and both end in Arrange.
 * PlaceColumns sets the column widths through TreeWidth, and closeEvent saves them together with
 * the frame's position on the screen. Closing works only through CloseFrame, which sets the flag
 * closeEvent checks.
 */
#include "gqxquelvarbrowseframe.h"

#include "gqxviewcontainer.h"

#include "browse/grid/gqxcontactsheet.h"
#include "browse/sheet/gqxcontactsheetdocument.h"
#include "platform/docview/application.h"
#include "platform/ui/windowplacement.h"

#include <QCloseEvent>
#include <QSplitter>

#include <cstdio>

GQXQuelvarBrowseFrame::GQXQuelvarBrowseFrame(GQXContactSheetDocument* document, GQXContactSheet* sheet)
    : splitter_(new QSplitter(Qt::Horizontal, Client())), tree_(new QWidget), container_(new GQXViewContainer(sheet)),
      document_(document)
{
    splitter_->addWidget(tree_);
    splitter_->addWidget(container_);
    document_->AddView(sheet);
    Arrange(sheet);
}

// The splitter passed in must already hold the tree as its first widget. There is no container
// here, so OnCmdMsg goes straight to the base class, and the sheet is not added to the document as
// a view.
GQXQuelvarBrowseFrame::GQXQuelvarBrowseFrame(QSplitter* content, GQXContactSheetDocument* document,
                                             GQXContactSheet* sheet)
    : splitter_(content), tree_(content->widget(0)), container_(nullptr), document_(document)
{
    splitter_->setParent(Client());
    Arrange(sheet);
}

void GQXQuelvarBrowseFrame::Arrange(GQXContactSheet* sheet)
{
    // No system menu: no close, minimise or restore for the user.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    SetActiveView(sheet, false);
}

GQXQuelvarBrowseFrame::~GQXQuelvarBrowseFrame()
{
    platform::Application* app = platform::Application::Instance();
    // A frame that was never painted, or is disabled, leaves the saved position as it was.
    if (app && painted_ && isEnabled()) {
        const QSize screen = platform::ScreenSize();
        const platform::WindowPlacement p = platform::GetWindowPlacement(this);
        char text[160];
        std::snprintf(text, sizeof text, "%u %u %u %u %d %d %d %d %d %d %d %d", static_cast<unsigned>(screen.width()),
                      static_cast<unsigned>(screen.height()), p.flags, p.showCommand, p.minPosition.x(),
                      p.minPosition.y(), p.maxPosition.x(), p.maxPosition.y(), p.normal.left(), p.normal.top(),
                      p.normal.left() + p.normal.width(), p.normal.top() + p.normal.height());
        app->WriteProfileString("Settings", "IndexPos", text);
    }
}

int GQXQuelvarBrowseFrame::TreeWidth(const std::string& splitInfo, int clientWidth)
{
    // The fifth number is the width: "0 0 800 600 240" gives 240. With fewer numbers, a client 900
    // wide gives 300. The minimum applies in both cases.
    int top = 0, left = 0, right = 0, bottom = 0, width = 0;
    if (splitInfo == "*" ||
        std::sscanf(splitInfo.c_str(), "%d %d %d %d %d", &top, &left, &right, &bottom, &width) != 5)
        width = clientWidth / 3;
    return std::max(width, kMinTreeWidth);
}

void GQXQuelvarBrowseFrame::PlaceColumns()
{
    platform::Application* app = platform::Application::Instance();
    const std::string splitInfo = app ? app->GetProfileString("Settings", "SplitInfo", "*") : "*";
    const int client = Client()->width();
    const int tree = TreeWidth(splitInfo, client);
    splitter_->setSizes({tree, std::max(0, client - tree - splitter_->handleWidth())});
}

void GQXQuelvarBrowseFrame::SetTreeView(QWidget* tree)
{
    // The sizes are noted before the exchange and set again after it, so the new tree gets the old
    // one's width.
    const QList<int> sizes = splitter_->sizes();
    QWidget* old = splitter_->replaceWidget(0, tree);
    // replaceWidget hands the old widget back to the caller, who has to delete it.
    delete old;
    tree_ = tree;
    splitter_->setSizes(sizes);
}

void GQXQuelvarBrowseFrame::RecalcLayout(bool) { splitter_->setGeometry(Client()->rect()); }

void GQXQuelvarBrowseFrame::PaintClient(QPainter& painter)
{
    painted_ = true;
    GQXDocFrameWindow::PaintClient(painter);
}

bool GQXQuelvarBrowseFrame::OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update)
{
    // The container comes before the frame, so the sheet's side can take a command first.
    if (container_ && container_->OnCmdMsg(id, phase, update))
        return true;
    return GQXDocFrameWindow::OnCmdMsg(id, phase, update);
}

void GQXQuelvarBrowseFrame::CloseFrame()
{
    closing_ = true;
    close();
}

void GQXQuelvarBrowseFrame::closeEvent(QCloseEvent* event)
{
    // A close that did not come through CloseFrame is refused here, before anything is saved.
    if (!closing_) {
        event->ignore();
        return;
    }
    if (platform::Application* app = platform::Application::Instance()) {
        const QRect r = frameGeometry();
        // The frame's position is relative to its parent, so it is mapped to the screen. At 10, 20
        // in a parent at 100, 100, a frame of 300 by 200 is saved as "120 110 410 320", top first,
        // followed by the tree's width.
        const QPoint topLeft = parentWidget() ? parentWidget()->mapToGlobal(r.topLeft()) : r.topLeft();
        char text[96];
        std::snprintf(text, sizeof text, "%d %d %d %d %d", topLeft.y(), topLeft.x(), topLeft.x() + r.width(),
                      topLeft.y() + r.height(), splitter_->sizes().value(0));
        app->WriteProfileString("Settings", "SplitInfo", text);
    }
    GQXDocFrameWindow::closeEvent(event);
}
