/*
 * Builds the main window around a vertical splitter and routes its commands. The constructor moves
 * the MDI area into the upper pane and registers the handlers; the bars are made later by their
 * own calls, so their pointers are null until then. The split is applied at the first show and its
 * height saved when closing is accepted. OnCmdMsg tries the frame first and then the order view,
 * and UpdateButtons asks through the same route which buttons to enable.
 */
#include "gqxquelvarappframewindow.h"

#include "gqxcustomsplitwnd.h"
#include "gqxorderviewcontainer.h"
#include "quelvarapplication.h"
#include "quelvarmdiclientwnd.h"
#include "quelvarordertoolbar.h"

#include "browse/sheet/gqxcontactsheetdocument.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "framework/widgets/quelvartoolbar.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/view.h"
#include "platform/ui/windowplacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>

namespace {

// The saved "SplitInfo" top-pane height, when it was saved on a screen no larger than this one.
bool SavedTopHeight(const std::string& text, int& top)
{
    // The asterisk is the default the caller passes for a missing setting. "1920 1080 60 700"
    // gives 700 on a 1920 by 1080 screen, but is refused on one of 1280 by 1024. The third number
    // is read and not used. Since top may be written even when the result is false, the caller
    // must then set it anew.
    if (text == "*")
        return false;
    unsigned screenWidth = 0, screenHeight = 0;
    int fixed = 0;
    if (std::sscanf(text.c_str(), "%u %u %d %d", &screenWidth, &screenHeight, &fixed, &top) != 4)
        return false;
    const QSize screen = platform::ScreenSize();
    return screen.width() >= 0 && screen.height() >= 0 && static_cast<unsigned>(screen.width()) >= screenWidth &&
           static_cast<unsigned>(screen.height()) >= screenHeight;
}

// Null when there is no application or it is of another class, so callers test the result.
QuelvarApplication* App() { return dynamic_cast<QuelvarApplication*>(platform::Application::Instance()); }

} // namespace

GQXQuelvarAppFrameWindow::GQXQuelvarAppFrameWindow(std::string temporaryFolder)
    : splitter_(new GQXCustomSplitWnd), orderContainer_(new GQXOrderViewContainer)
{
    // The MDI area moves from the middle of the window into the splitter's top pane.
    QMdiArea* area = MdiArea();
    // Releases the MDI area without deleting it; setCentralWidget alone would delete the widget it
    // replaces.
    takeCentralWidget();
    splitter_->addWidget(area);
    splitter_->addWidget(orderContainer_);
    // Height gained by enlarging the window goes to the browsers, while the order pane keeps its
    // own.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    setCentralWidget(splitter_);
    clientDrops_ = new QuelvarMDIClientWnd(area, std::move(temporaryFolder), [](const std::string& path) {
        platform::Application* app = platform::Application::Instance();
        return app && app->OpenDocumentFile(path) != nullptr;
    });

    OnCommand(kCmdViewToolbar, [this] {
        // Only a bar carrying the standard tool-bar id is toggled; the button bar carries its own.
        if (auto* bar = findChild<QToolBar*>(QString::number(kCmdViewToolbar))) {
            bar->setVisible(!bar->isVisible());
            update();
        }
    });
    OnCommand(kCmdWindowCascade, [this] { MdiArea()->cascadeSubWindows(); });
    OnCommand(kCmdWindowTile, [this] { MdiArea()->tileSubWindows(); });
    OnCommand(kCmdNextWindow, [this] { MdiArea()->activateNextSubWindow(); });
    OnCommand(kCmdPrevWindow, [this] { MdiArea()->activatePreviousSubWindow(); });
    OnCommand(kCmdSmallThumbnails, [this] { SetViewModes(GQXContactSheetDocument::kModeSmall); });
    OnCommand(kCmdDetails, [this] { SetViewModes(GQXContactSheetDocument::kModeDetails); });
    for (unsigned id : {kCmdSmallThumbnails, kCmdDetails})
        OnUpdateCommand(id, [](platform::CommandUpdate& update) { update.Enable(true); });
}

GQXQuelvarAppFrameWindow::~GQXQuelvarAppFrameWindow() = default;

int GQXQuelvarAppFrameWindow::CreateToolBar()
{
    QToolBar* bar = addToolBar(QString());
    bar->setObjectName(QString::number(kToolBarId));
    bar->setMovable(false);
    bar->setFloatable(false);
    buttons_ = new QuelvarToolBar(bar);
    buttons_->SubclassButtons();
    buttons_->SetCommandHandler([this](unsigned command) { RouteCommand(command); });
    bar->addWidget(buttons_);
    platform::Application* app = platform::Application::Instance();
    // The bar is shown unless the setting is 0, and also when there is no application to ask.
    bar->setVisible(!app || app->GetProfileInt("Configuration", "Toolbar", 1) != 0);
    return 0;
}

int GQXQuelvarAppFrameWindow::CreateStatusBar()
{
    // The base class goes first, because the new pane is inserted among the widgets it puts in the
    // status bar.
    GQXAppFrameWindow::CreateStatusBar();
    statusPane_ = new QLabel(statusBar());
    statusPane_->setFixedWidth(kStatusPaneWidth);
    statusPane_->setFrameShape(QFrame::StyledPanel);
    statusPane_->setFrameShadow(QFrame::Sunken);
    // Right of the message pane, before the three lock indicators.
    statusBar()->insertPermanentWidget(1, statusPane_);
    return 0;
}

void GQXQuelvarAppFrameWindow::SetStatusPaneText(int pane, const std::string& text)
{
    // Pane 1 is this class's own label, which exists only after CreateStatusBar.
    if (pane == 1)
        statusPane_->setText(QString::fromStdString(text));
    else
        SetPaneText(pane, text);
}

void GQXQuelvarAppFrameWindow::showEvent(QShowEvent* event)
{
    GQXAppFrameWindow::showEvent(event);
    // Only the first show applies the saved split; later ones, as after hiding the window, keep
    // the position the user dragged the bar to.
    if (!laidOut_) {
        laidOut_ = true;
        ApplySplitLayout();
    }
}

void GQXQuelvarAppFrameWindow::ApplySplitLayout()
{
    const int client = splitter_->height();
    int top = 0;
    platform::Application* app = platform::Application::Instance();
    if (!app || !SavedTopHeight(app->GetProfileString("Settings", "SplitInfo", "*"), top))
        top = client - client / 6;
    // The minimum applies to a saved height as well, and the order pane's share is held at 0 or
    // more for a very low window.
    top = std::max(top, kMinTopPane);
    splitter_->setSizes({top, std::max(0, client - top - splitter_->handleWidth())});
}

void GQXQuelvarAppFrameWindow::closeEvent(QCloseEvent* event)
{
    QuelvarApplication* app = App();
    // When saving reports false the window stays open and no setting is written.
    if (app && !app->SaveAllPictureDocuments()) {
        event->ignore();
        return;
    }
    if (app) {
        const QSize screen = platform::ScreenSize();
        char text[64];
        // The height is taken before the base class handles the close, in the field order
        // SavedTopHeight reads.
        std::snprintf(text, sizeof text, "%u %u %d %d", static_cast<unsigned>(screen.width()),
                      static_cast<unsigned>(screen.height()), 60, MdiArea()->height());
        app->WriteProfileString("Settings", "SplitInfo", text);
    }
    GQXAppFrameWindow::closeEvent(event);
}

bool GQXQuelvarAppFrameWindow::OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update)
{
    // The frame's own handlers win; the order view is asked only about what they leave.
    if (GQXAppFrameWindow::OnCmdMsg(id, phase, update))
        return true;
    // The details look is the browsers' alone; the order is only ever shown as thumbnails.
    if (id == kCmdDetails)
        return false;
    QuelvarApplication* app = App();
    platform::View* order = app ? app->GetOrderView() : nullptr;
    return order && order->OnCmdMsg(id, phase, update);
}

void GQXQuelvarAppFrameWindow::SetViewModes(int mode)
{
    // Either browser document may be null, so one can be changed without the other.
    if (QuelvarApplication* app = App())
        for (GQXContactSheetDocument* document : {app->GetDiskBrowserDocument(), app->GetCameraBrowserDocument()})
            if (document)
                document->SetViewMode(mode);
}

void GQXQuelvarAppFrameWindow::UpdateButtons()
{
    auto update = [this](GQTransBitmapButton* button, unsigned command) {
        if (!button)
            return;
        // The query goes through this window's command chain, so a button is enabled by whichever
        // target answers. The check mark is touched only if the answer set it.
        platform::CommandUpdate state(command);
        state.DoUpdate(*this);
        button->setEnabled(state.IsEnabled());
        if (state.CheckChanged())
            button->SetChecked(state.Check() != 0);
    };
    // The main bar may not exist yet, whereas the order's bar is created with its container in the
    // constructor.
    if (buttons_)
        for (const auto& resource : QuelvarToolBar::kButtons)
            update(buttons_->Button(resource.command), resource.command);
    for (const auto& resource : QuelvarOrderToolBar::kButtons)
        update(orderContainer_->ToolBar()->Button(resource.command), resource.command);
}
