/*
 * Shows the document's picture at a zoom of num_ / den_ and passes mouse input to the current
 * tool. Three coordinate systems meet here: picture pixels, the zoomed extent, and client pixels,
 * which are extent pixels less the corner of the visible rectangle. A zoom change goes through
 * SetZoom, which recomputes the layout, and then FitFrameToView, which adapts the frame and scroll
 * sizes. Drawing composes the image items first and puts the texts on top, while idle time redraws
 * the items' feedback.
 */
#include "gqximageview.h"

#include "gqxdisplaylist.h"
#include "gqxdisplaylistitem.h"
#include "gqximagedocument.h"
#include "gqxtextdisplayitem.h"
#include "itemdrawing.h"

#include "framework/app/gqximagetool.h"
#include "framework/app/gqxtoolmanager.h"
#include "framework/app/toolcursor.h"
#include "framework/display/gqxdisplaycontext.h"
#include "framework/settings/gqxzoomconfig.h"
#include "imaging/image/gqximage.h"
#include "platform/docview/application.h"
#include "platform/docview/childframe.h"
#include "platform/docview/commandupdate.h"
#include "platform/system/clock.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

GQXImageTool* CurrentTool()
{
    GQXToolManager* manager = GQXToolManager::GetInstance();
    return manager ? manager->GetCurrentTool() : nullptr;
}

// The tick count is cut to 32 bits and so starts again from 0 after about 49.7 days; OnIdle allows
// for that.
uint32_t Now() { return static_cast<uint32_t>(platform::CurrentClock().TickMs()); }

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// coordinate.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

} // namespace

GQXImageView::GQXImageView() : GQXView(Scrolling::ScrollView)
{
    setStyleSheet(QString());
    QPalette outside = palette();
    outside.setColor(QPalette::Window, QColor::fromRgb(kOutsideColour));
    setPalette(outside);
    setAutoFillBackground(true);
    OnCommand(kCmdFilePrint, [this] { OnFilePrint(); });
    OnCommand(kCmdZoomIn, [this] { OnZoomIn(); });
    OnCommand(kCmdZoomOut, [this] { OnZoomOut(); });
    // Copied into the update handlers below. False means there is no picture, which disables the
    // command before the zoom table is asked.
    auto pictureSize = [this](int16_t& w, int16_t& h) {
        GQXImage* image = GetBaseImage();
        w = image ? image->Width() : 0;
        h = image ? image->Height() : 0;
        return image != nullptr;
    };
    OnUpdateCommand(kCmdZoomIn, [this, pictureSize](platform::CommandUpdate& update) {
        int16_t w, h;
        GQXZoomConfig* table = GQXZoomConfig::GetInstance();
        update.Enable(pictureSize(w, h) && table && table->CanZoomIn(w, h, num_, den_, false));
    });
    OnUpdateCommand(kCmdZoomOut, [this, pictureSize](platform::CommandUpdate& update) {
        int16_t w, h;
        GQXZoomConfig* table = GQXZoomConfig::GetInstance();
        update.Enable(pictureSize(w, h) && table && table->CanZoomOut(w, h, num_, den_, false));
    });
    for (int n = 0; n < kZoomLevelCount; ++n) {
        OnCommand(kCmdZoomLevel0 + n, [this, n] { OnZoomLevel(n); });
        OnUpdateCommand(kCmdZoomLevel0 + n, [pictureSize, n](platform::CommandUpdate& update) {
            int16_t w, h;
            GQXZoomConfig* table = GQXZoomConfig::GetInstance();
            update.Enable(pictureSize(w, h) && table && table->IsStepAllowed(w, h, n));
        });
    }
}

GQXImageView::~GQXImageView()
{
    // The manager must not keep a pointer to a view that is going away.
    if (GQXToolManager* manager = GQXToolManager::GetInstance())
        manager->DetachView(this);
}

GQXImageDocument* GQXImageView::GetImageDocument() const { return dynamic_cast<GQXImageDocument*>(GetDocument()); }

GQXImage* GQXImageView::GetBaseImage() const
{
    GQXImageDocument* doc = GetImageDocument();
    return doc ? doc->GetBaseImage() : nullptr;
}

// ---- coordinates

void GQXImageView::ClientToImage(GQPoint client, GQPoint& image, bool roundUp) const
{
    // Adding num_ - 1 before the division rounds up. At 3:1 with the view at the origin, client 7
    // gives 7 / 3 = 2, or (7 + 2) / 3 = 3 rounded up.
    const int r = roundUp ? num_ - 1 : 0;
    image.x = Clamp16((int64_t(VisibleRect().left + client.x) * den_ + r) / num_);
    image.y = Clamp16((int64_t(VisibleRect().top + client.y) * den_ + r) / num_);
}

void GQXImageView::ImageToClient(GQPoint image, GQPoint& client, bool roundUp) const
{
    // The same with the roles exchanged: at 1:4, picture 5 lies at 5 / 4 = 1, or at (5 + 3) / 4 =
    // 2 rounded up. The view's corner is subtracted after the scaling, as it is in zoomed pixels.
    const int r = roundUp ? den_ - 1 : 0;
    client.x = Clamp16((int64_t(image.x) * num_ + r) / den_ - VisibleRect().left);
    client.y = Clamp16((int64_t(image.y) * num_ + r) / den_ - VisibleRect().top);
}

// Rounds the top left down and the bottom right up, so that partly covered pixels are included: at
// 3:1, client 4 to 7 becomes picture 1 to 3. ImageRectToClient does the same the other way.
void GQXImageView::ClientRectToImage(const GQRect& client, GQRect& image) const
{
    GQPoint a, b;
    ClientToImage(GQPoint{client.left, client.top}, a, false);
    ClientToImage(GQPoint{client.right, client.bottom}, b, true);
    image = GQRect{a.x, a.y, b.x, b.y};
}

void GQXImageView::ImageRectToClient(const GQRect& image, GQRect& client) const
{
    GQPoint a, b;
    ImageToClient(GQPoint{image.left, image.top}, a, false);
    ImageToClient(GQPoint{image.right, image.bottom}, b, true);
    client = GQRect{a.x, a.y, b.x, b.y};
}

// ---- layout and zoom

void GQXImageView::RecalcLayout()
{
    GQXImage* image = GetBaseImage();
    const GQRect& client = ClientRect();
    if (!image) {
        SetExtent(client);
        SetVisible(client);
        return;
    }
    const double z = double(num_) / den_;
    const int w = int(image->Width() * z);
    const int h = int(image->Height() * z);
    SetExtent(GQRect{0, 0, Clamp16(w), Clamp16(h)});
    // Needs the extent just set, and may change the viewport's size through bars and margins, so
    // the client rectangle is read again below.
    PlaceViewport();
    const int cw = std::min(ClientRect().Width(), w);
    const int ch = std::min(ClientRect().Height(), h);
    GQRect visible = VisibleRect();
    int left = visible.left, top = visible.top;
    // Slides the visible part back inside the picture: with a width of 1000 and a client width of
    // 400, a left edge of 700 becomes 600. A picture smaller than the client is shown whole.
    if (left + cw > w)
        left = w - cw;
    if (top + ch > h)
        top = h - ch;
    left = std::max(left, 0);
    top = std::max(top, 0);
    SetVisible(GQRect{Clamp16(left), Clamp16(top), Clamp16(left + cw), Clamp16(top + ch)});
}

// Decides which scroll bars the extent needs and centres a smaller picture with viewport margins.
void GQXImageView::PlaceViewport()
{
    const int w = ExtentRect().Width(), h = ExtentRect().Height();
    QSize space = contentsRect().size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = w > space.width(), down = h > space.height();
    if (across)
        space.rheight() -= bar;
    // The horizontal bar takes height, which can make the vertical one necessary.
    if (!down && h > space.height())
        down = true;
    if (down) {
        space.rwidth() -= bar;
        // And the reverse: in a space of 300 by 200 with bars of 16, a picture of 290 by 210 needs
        // the vertical bar, which leaves a width of 284, so the horizontal bar is needed too.
        if (!across && w > space.width()) {
            across = true;
            space.rheight() -= bar;
        }
    }
    // The bars as the scroll sizes will want them, so that the margins leave the picture's room.
    setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int dx = std::max(0, space.width() - w), dy = std::max(0, space.height() - h);
    // An odd pixel goes to the right or bottom: 5 spare pixels are split into 2 and 3.
    const QMargins margins(dx / 2, dy / 2, dx - dx / 2, dy - dy / 2);
    if (viewportMargins() != margins)
        setViewportMargins(margins);
}

void GQXImageView::SetZoom(int16_t num, int16_t den)
{
    // Both numbers are used as divisors in the conversions, so zero and negative values become 1.
    num_ = num > 0 ? num : 1;
    den_ = den > 0 ? den : 1;
    RecalcLayout();
}

void GQXImageView::FitFrameToView()
{
    GQXView::FitFrameToView();
    // Follows the base call because fitting the frame can change the client area that the layout
    // depends on.
    RecalcLayout();
    UpdateScrollSizes();
    if (platform::ChildFrame* frame = GetParentFrame())
        frame->OnUpdateFrameTitle();
}

// Zooms so that a point given in picture pixels lies in the middle of the view, as far as the
// picture's edges allow.
void GQXImageView::SetZoomAt(GQPoint point, int16_t num, int16_t den)
{
    SetZoom(num, den);
    FitFrameToView();
    // Worked out after the fitting, which settles the visible size. At 2:1, point 100 lies at 200,
    // and with 150 visible pixels the left edge becomes 125.
    const int cx = point.x * num_ / den_, cy = point.y * num_ / den_;
    const GQRect& visible = VisibleRect();
    const int w = visible.Width(), h = visible.Height();
    int left = cx - w / 2, top = cy - h / 2;
    const GQRect& doc = ExtentRect();
    if (left < doc.left)
        left = doc.left;
    else if (left + w > doc.right)
        left = doc.right - w;
    if (top < doc.top)
        top = doc.top;
    else if (top + h > doc.bottom)
        top = doc.bottom - h;
    SetVisible(GQRect{Clamp16(left), Clamp16(top), Clamp16(left + w), Clamp16(top + h)});
    UpdateScrollSizes();
    Invalidate();
}

void GQXImageView::ApplyZoom(int16_t num, int16_t den)
{
    // Compares the pair and not the ratio: 2 / 2 counts as a change from 1 / 1.
    if (num == num_ && den == den_)
        return;
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    if (table && table->Flag(GQXZoomConfig::kKeepCentre)) {
        const GQRect& v = VisibleRect();
        // The centre is converted with the old zoom, so this has to precede SetZoomAt: 100 to 300
        // visible at 2:1 has its middle at 200, which is picture pixel 100.
        const GQPoint centre{Clamp16((v.left + v.right) / 2 * den_ / num_), Clamp16((v.top + v.bottom) / 2 * den_ / num_)};
        SetZoomAt(centre, num, den);
        FitFrameToView();
    } else {
        SetZoom(num, den);
        FitFrameToView();
    }
}

void GQXImageView::OnZoomIn()
{
    GQXImage* image = GetBaseImage();
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    int16_t num, den;
    // num and den start unset and are read only when the table returns 0; otherwise the zoom stays
    // as it is.
    if (image && table && table->ZoomIn(image->Width(), image->Height(), num_, den_, num, den, false) == 0)
        ApplyZoom(num, den);
}

void GQXImageView::OnZoomOut()
{
    GQXImage* image = GetBaseImage();
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    int16_t num, den;
    if (image && table && table->ZoomOut(image->Width(), image->Height(), num_, den_, num, den, false) == 0)
        ApplyZoom(num, den);
}

void GQXImageView::OnZoomLevel(int n)
{
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    int16_t num, den;
    if (table && table->GetStep(n, num, den) == 0)
        ApplyZoom(num, den);
}

// ---- drawing

void GQXImageView::BeforeCompose()
{
    // Pairs with AfterCompose: feedback drawn by inverting is taken off before the picture beneath
    // it changes and put back afterwards. Without the pair the second drawing would leave
    // remnants.
    if (GQXImageTool* tool = CurrentTool())
        tool->ToggleFeedback();
}

void GQXImageView::AfterCompose()
{
    if (GQXImageTool* tool = CurrentTool())
        tool->ToggleFeedback();
}

void GQXImageView::Draw(GQXDisplayContext& dc, const GQRect& rect)
{
    GQRect area = rect;
    area.Inflate(1, 1);
    if (DrawItemsInRect(dc, area) == 0)
        return;
    // Short of memory for the whole area: in tiles.
    for (int top = area.top; top < area.bottom; top += kRetryTile)
        for (int left = area.left; left < area.right; left += kRetryTile) {
            // Tiles at the right and bottom are cut to the area, so together they cover it once
            // without overlapping.
            const GQRect tile{Clamp16(left), Clamp16(top), Clamp16(std::min<int>(left + kRetryTile, area.right)),
                              Clamp16(std::min<int>(top + kRetryTile, area.bottom))};
            DrawItemsInRect(dc, tile);
        }
}

// Returns 0 on success and also when there is no list to draw, so that Draw goes over to tiles
// only after a real failure of the display context.
int GQXImageView::DrawItemsInRect(GQXDisplayContext& dc, const GQRect& rect)
{
    GQXImageDocument* doc = GetImageDocument();
    GQXDisplayList* list = doc ? doc->CurrentList() : nullptr;
    if (!list)
        return 0;
    if (int r = dc.SetViewRect(rect))
        return r;
    bool first = true;
    for (GQXDisplayListItem* item = list->FindByOwner(nullptr, kImageItemOwner); item;
         item = list->FindByOwner(item, kImageItemOwner)) {
        // The first image item is drawn with mask mode off and the later ones with it on, so the
        // list order matters.
        dc.SetMaskMode(!first);
        first = false;
        DrawImageItem(*this, dc, *static_cast<GQXImageDisplayItem*>(item), rect);
    }
    // The texts below draw straight to the device context; the composed picture has to be there
    // first or it would cover them.
    if (int r = dc.Flush())
        return r;
    // Texts being placed lie over the composed picture.
    for (GQXDisplayListItem* item = list->FindByOwner(nullptr, kTextItemOwner); item;
         item = list->FindByOwner(item, kTextItemOwner))
        static_cast<GQXTextDisplayItem*>(item)->Draw(*this, dc.GetDC(), rect);
    return 0;
}

void GQXImageView::DrawContents(const GQRect& rect)
{
    Invalidate(rect);
    // Called for its effect, bringing the surface up to date at once; the result is not needed.
    WindowSurface();
}

// Draws the feedback of the image items, not that of the current tool. The rectangle is ignored
// and every image item is gone through.
void GQXImageView::DrawFeedback(const GQRect&)
{
    GQXImageDocument* doc = GetImageDocument();
    GQXDisplayList* list = doc ? doc->CurrentList() : nullptr;
    if (!list || !WindowSurface())
        return;
    for (GQXDisplayListItem* item = list->FindByOwner(nullptr, kImageItemOwner); item;
         item = list->FindByOwner(item, kImageItemOwner))
        DrawImageItemFeedback(*this, *static_cast<GQXImageDisplayItem*>(item), 0, 0, false);
}

void GQXImageView::OnIdle()
{
    // The feedback is drawn again on time alone while the view shows.
    if (isVisible())
        platform::Application::RequestIdleRhythm();
    const uint32_t now = Now();
    // The sum is made in 64 bits so that it cannot wrap near the end of the tick range. Once the
    // ticks have started again, now is below lastFeedback_, and the second test lets the drawing
    // go on.
    if (now >= uint64_t(lastFeedback_) + kRefreshPeriodMs || now < lastFeedback_) {
        if (isVisible())
            DrawFeedback(ClientRect());
        lastFeedback_ = now;
    }
}

void GQXImageView::OnDocumentChanged()
{
    // Restarts the period, so the next timed feedback comes a full period after the change.
    lastFeedback_ = Now();
    if (GetDocument())
        RecalcLayout();
}

// ---- activation and the mouse

void GQXImageView::OnActivateView(bool activate, platform::View* activated, platform::View* deactivated)
{
    if (activate)
        if (GQXImageDocument* doc = GetImageDocument())
            doc->SetActive();
    GQXView::OnActivateView(activate, activated, deactivated);
}

void GQXImageView::OnActivate()
{
    GQXView::OnActivate();
    setFocus();
    // The manager follows the active view: it is set here, released in OnDeactivate and detached
    // in the destructor.
    if (GQXToolManager* manager = GQXToolManager::GetInstance())
        manager->SetView(this);
}

void GQXImageView::OnDeactivate()
{
    GQXView::OnDeactivate();
    if (GQXToolManager* manager = GQXToolManager::GetInstance())
        manager->ReleaseView(this);
}

bool GQXImageView::OnSetCursor(GQPoint point, unsigned flags)
{
    GQXImageTool* tool = CurrentTool();
    // Without a tool, or when the tool declines, the default cursor is set; the message counts as
    // handled either way.
    if (!tool || !tool->OnSetCursor(this, point, flags))
        SetToolCursor(0);
    return true;
}

void GQXImageView::OnLButtonDblClk(GQPoint point, unsigned, unsigned flags)
{
    if (GQXImageTool* tool = CurrentTool())
        tool->OnLButtonDblClk(this, point, flags);
}

bool GQXImageView::OnLButtonDown(GQPoint point, unsigned, unsigned flags)
{
    GQXImageTool* tool = CurrentTool();
    return tool && tool->OnLButtonDown(this, point, flags);
}

void GQXImageView::OnMouseMove(GQPoint point, unsigned flags)
{
    if (GQXImageTool* tool = CurrentTool()) {
        tool->OnMouseMove(this, point, flags);
        // The tool handles the move first because its choice of cursor can depend on the result:
        // the text tool tests the pointer against the frame it has just moved.
        OnSetCursor(point, flags);
    }
}

void GQXImageView::OnLButtonUp(GQPoint point, unsigned flags)
{
    if (GQXImageTool* tool = CurrentTool())
        tool->OnLButtonUp(this, point, flags);
}
