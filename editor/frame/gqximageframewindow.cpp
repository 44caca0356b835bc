/*
 * Builds a picture window's menu, keys and tool bar from resources that share one number, and
 * derives its title, first zoom and size from the active view. The actions of menu and tool bar
 * come from commands_, whose Update refreshes their states after building, on activation and at
 * idle. InitialZoom sets the view's zoom from the room offered; FitWindowRect goes the other way,
 * from the zoom in force to the room needed.
 */
#include "gqximageframewindow.h"

#include "gqximageview.h"

#include "framework/widgets/buttonpictures.h"
#include "imaging/image/gqximage.h"
#include "platform/docview/commandicons.h"
#include "platform/docview/document.h"
#include "platform/docview/view.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/resourcetables/toolbarresource.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace {
constexpr int kPictureWidth = 16;
constexpr int kPictureHeight = 15;
} // namespace

GQXImageFrameWindow* GQXImageFrameWindow::Create()
{
    // CreateToolBar dereferences this lookup without a test, so a missing resource has to stop
    // here.
    if (!platform::FindToolBarResource(kResource))
        return nullptr;
    return new GQXImageFrameWindow;
}

GQXImageFrameWindow::GQXImageFrameWindow()
{
    menuBar_ = new QMenuBar(this);
    if (const std::vector<platform::MenuItem>* items = platform::FindMenuResource(kResource))
        commands_.FillMenu(menuBar_, nullptr, *items);
    commands_.AddAccelerators(this, kResource);
    CreateToolBar();
    // Menu and tool bar above the client area, which the view fills.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->setMenuBar(menuBar_);
        box->insertWidget(0, toolBar_);
    }
    commands_.Update();
}

GQXImageFrameWindow::~GQXImageFrameWindow() = default;

void GQXImageFrameWindow::CreateToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("toolbar");
    toolBar_->setIconSize(QSize(kPictureWidth, kPictureHeight));
    // Crop and Red Eye are a check group: the document checks the current tool's button.
    auto* tools = new QActionGroup(toolBar_);
    // At most one of the two is checked, and the checked one can be cleared again, which leaves
    // neither tool's button down.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const platform::ToolBarButton& b : *platform::FindToolBarResource(kResource)) {
        if (b.command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = commands_.Create(b.command, toolBar_);
        // An icon number wins over the resource's own bitmap; with neither, the action gets no
        // picture.
        if (b.icon)
            action->setIcon(platform::CommandIcon(b.icon));
        else if (QImage picture = ToolBarPicture(kResource, b.picture, kPictureWidth); !picture.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(picture)));
        platform::DescribeAction(action, b.command, true);
        if (b.command == kCmdCrop || b.command == kCmdRedEye) {
            action->setCheckable(true);
            tools->addAction(action);
        }
        toolBar_->addAction(action);
    }
}

// The percentage is cut to a whole number: 1/3 gives 33, 1/8 gives 12.
QString GQXImageFrameWindow::GetZoomText(const GQXImageView* view)
{
    if (!view)
        return QString();
    int16_t num, den;
    view->GetZoom(num, den);
    if (num == den)
        return QString();
    return QString(" (%1%)").arg(num * 100 / den);
}

int GQXImageFrameWindow::WindowNumber() const
{
    platform::Document* document = GetActiveDocument();
    if (!document)
        return 0;
    // Views are counted by frame, so a frame with two views takes one number: views in frames A,
    // A, B make B number 2.
    std::vector<const platform::ChildFrame*> frames;
    for (platform::View* v : document->GetViews())
        if (const platform::ChildFrame* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    if (frames.size() < 2)
        return 0;
    return int(std::find(frames.begin(), frames.end(), this) - frames.begin()) + 1;
}

void GQXImageFrameWindow::OnUpdateFrameTitle()
{
    platform::Document* document = GetActiveDocument();
    if (!document)
        return;
    QString text = QString::fromStdString(document->GetTitle());
    if (int n = WindowNumber(); n > 0)
        text += QString(":%1").arg(n);
    text += GetZoomText(ActiveImageView());
    if (windowTitle() != text)
        setWindowTitle(text);
}

// rect comes in as the room offered and leaves as the size to use, placed at 0,0; without a view
// or picture it is left alone. Example with a 16 pixel scroll bar: 400 by 300 offered for a zoomed
// picture of 500 by 200 needs a bar below, so the height becomes 200 + 1 + 16 = 217 and the result
// is 400 by 217.
void GQXImageFrameWindow::FitWindowRect(QRect& rect)
{
    int w = rect.width(), h = rect.height();
    if (isMaximized())
        w -= 2;
    GQXImageView* view = ActiveImageView();
    if (!view)
        return;
    view->RecalcLayout();
    if (!view->GetBaseImage())
        return;
    const int zoomedW = view->ExtentRect().Width(), zoomedH = view->ExtentRect().Height();
    // A scroll bar takes room across the picture in the other direction.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int border = 1;
    int neededW = zoomedW, neededH = zoomedH;
    if (w < zoomedW)
        neededH = zoomedH + border + bar;
    if (h < zoomedH)
        neededW = zoomedW + border + bar;
    rect = QRect(0, 0, std::min(w, neededW), std::min(h, neededH));
}

bool GQXImageFrameWindow::InitialZoom(const GQRect& placement, const GQRect& available, GQRect& result)
{
    GQXImageView* view = ActiveImageView();
    GQXImage* image = view ? view->GetBaseImage() : nullptr;
    const int aw = available.Width(), ah = available.Height();
    if (!image || aw <= 0 || ah <= 0)
        return false;
    const int w = image->Width(), h = image->Height();
    int n = 1;
    // Both divisions round up, and the larger quotient makes both sides fit: 2000 by 1500 in 900
    // by 700 gives 3 and 3, so 1:3. Past the largest reduction the picture stays bigger than the
    // space.
    if (w > aw || h > ah)
        n = std::min(kLargestInitialReduction, std::max((h + ah - 1) / ah, (w + aw - 1) / aw));
    view->SetZoom(1, int16_t(n));
    const GQRect& zoomed = view->ExtentRect();
    result = placement;
    // The sum is taken as int and cut at the available edge before it is narrowed to 16 bits.
    result.right = int16_t(std::min<int>(result.left + zoomed.Width(), available.right));
    result.bottom = int16_t(std::min<int>(result.top + zoomed.Height(), available.bottom));
    return true;
}

QWidget* GQXImageFrameWindow::GetToolBar() { return toolBar_; }

GQXImageView* GQXImageFrameWindow::ActiveImageView() const { return dynamic_cast<GQXImageView*>(GetActiveView()); }

void GQXImageFrameWindow::ActivateFrame(int showCommand)
{
    QuelvarDocFrameWindow::ActivateFrame(showCommand);
    // The first showing chose the first zoom, which the title names.
    OnUpdateFrameTitle();
    commands_.Update();
}

void GQXImageFrameWindow::OnIdle()
{
    if (isVisible())
        commands_.Update();
}
