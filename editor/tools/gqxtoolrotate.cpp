/*
 * Turns the selection or the whole picture by an outline kept twice: unrotated_ at angle zero, and
 * outline_ turned by accumulated_ plus the change of the running drag. A press fixes the anchor
 * and its angle, moves turn the outline, and the release renders a floating preview that replaces
 * the one before. A click inside or the end of the gesture makes the preview final through
 * ApplyRotation. Angles are in tenths of a degree. The outline has to be off the screen while its
 * points or handlesShown_ change, since drawing it again is what erases it.
 */
#include "gqxtoolrotate.h"

#include "gqxdisplaylistitem.h"
#include "gqximagedocument.h"
#include "gqximageview.h"

#include "framework/app/gqximageapplication.h"
#include "framework/app/gqxtoolmanager.h"
#include "framework/app/toolcursor.h"
#include "framework/display/feedbackdrawing.h"
#include "imaging/image/gqximage.h"
#include "imaging/image/pixelrows.h"
#include "imaging/image/pixeltables.h"
#include "imaging/resample/gqxrotater.h"
#include "imaging/views/gqxrotatedimage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// 1800 / 3.14159, slightly above 1800 / pi: an exact 45 degrees comes to about 450.0004 and
// truncates to 450.
constexpr double kTenthsPerRadian = 572.9582790879778;

GQRect HandleAround(GQPoint p)
{
    const int h = GQXToolRotate::kHandleSize / 2;
    return GQRect{int16_t(p.x - h), int16_t(p.y - h), int16_t(p.x + h), int16_t(p.y + h)};
}

bool Same(GQPoint a, GQPoint b) { return a.x == b.x && a.y == b.y; }

void ForgetMe(GQXImageTool* tool)
{
    if (GQXToolManager* manager = GQXToolManager::GetInstance())
        manager->ForgetTool(tool);
}

GQXImageDocument* DocumentOf(GQXImageView* view) { return view ? view->GetImageDocument() : nullptr; }

// The turned whole picture laid on the background: the pixels the merge onto
// a canvas of the background colour composes (the piece's mask weighs the
// two), made from a clone of the piece so that the blocks it covers whole
// stay shared with it and only the rest is written. Null when that cannot be
// done (a Bilevel or Indexed picture, no memory); the caller merges then.
std::unique_ptr<GQXImage> LaidOnBackground(GQXImage* piece, const uint8_t* background)
{
    if (piece->Mode() != ModeRGB && piece->Mode() != ModeGray)
        return nullptr;
    std::unique_ptr<GQXImage> canvas(piece->Clone());
    if (!canvas)
        return nullptr;
    constexpr int kBlock = 128;
    const ChannelMask colours = canvas->ColourChannels();
    const int n = ChannelCount(colours);
    std::vector<uint8_t> mask(kBlock * kBlock), pixels(std::size_t(kBlock) * kBlock * n), under(std::size_t(kBlock) * n);
    for (int top = 0; top < canvas->Height(); top += kBlock)
        for (int left = 0; left < canvas->Width(); left += kBlock) {
            // Blocks at the right and bottom edges are smaller: a width of 300 gives 128, 128 and
            // 44. The buffers are sized for a full block, and the rows in them are packed to the
            // block's own width w.
            const GQRect block{int16_t(left), int16_t(top), int16_t(std::min(left + kBlock, int(canvas->Width()))),
                               int16_t(std::min(top + kBlock, int(canvas->Height())))};
            const int w = block.Width(), h = block.Height();
            if (canvas->ReadRect(mask.data(), w, &block, ChannelMaskPlane, 1) != 0)
                return nullptr;
            const auto end = mask.begin() + w * h;
            // Wholly covered: the clone already holds the final pixels, and leaving them unwritten
            // keeps the block shared with the piece.
            if (std::all_of(mask.begin(), end, [](uint8_t m) { return m == 255; }))
                continue;
            // Wholly uncovered: plain background, with no need to read and blend the pixels.
            if (std::all_of(mask.begin(), end, [](uint8_t m) { return m == 0; })) {
                if (canvas->FillRectColor(background, &block, colours, 0) != 0)
                    return nullptr;
                continue;
            }
            if (canvas->ReadRect(pixels.data(), w * n, &block, colours, 1) != 0)
                return nullptr;
            for (int y = 0; y < h; ++y) {
                uint8_t* row = pixels.data() + std::size_t(y) * w * n;
                // The blend writes its result into under, so the background is laid afresh for
                // each row before the piece's row goes over it.
                for (int x = 0; x < w; ++x)
                    std::copy(background, background + n, under.data() + x * n);
                BlendRowByMask(under.data(), row, mask.data() + y * w, w, colours, true);
                std::copy(under.begin(), under.begin() + w * n, row);
            }
            if (canvas->WriteRect(pixels.data(), w * n, &block, colours, 1, 0) != 0)
                return nullptr;
        }
    // The canvas is all picture now, as a new one is.
    const GQRect whole = canvas->Bounds();
    // The clone still carries the piece's coverage in its mask plane. It is overwritten only here
    // because the loop above reads it.
    if (canvas->FillRectValue(255, &whole, ChannelMaskPlane, 0) != 0)
        return nullptr;
    canvas->SetSelectionActive(false);
    return canvas;
}

} // namespace

GQXToolRotate::GQXToolRotate(int commandId) : GQXFeedbackTool(commandId)
{
    SetTypeWord(kTypeWord);
    Reset();
}

// Draws nothing and leaves the points as they are; feedback on the screen and a pending preview
// have to be dealt with before the flags are cleared.
void GQXToolRotate::Reset()
{
    tracking_ = feedbackShown_ = handlesShown_ = false;
    preview_ = hadSelection_ = false;
    nextCursor_ = 0;
    change_ = accumulated_ = 0;
}

// Direction from a to b, from 0 down to -3600, growing more negative clockwise on the screen
// because y runs down. The arctangent covers only half a turn, so the signs of dx and dy choose
// the quadrant: from (0, 0), the point (10, 10) gives -450, (-10, 10) gives -1350 and (10, -10)
// gives -3150. The zero cases come first, which also keeps the division from meeting dx 0.
int16_t GQXToolRotate::Angle(GQPoint a, GQPoint b)
{
    const int16_t dx = int16_t(b.x - a.x), dy = int16_t(b.y - a.y);
    if (dy == 0)
        return dx >= 0 ? 0 : -1800;
    if (dx == 0)
        return dy > 0 ? -900 : -2700;
    const int t = int(std::atan(double(dy) / dx) * kTenthsPerRadian);
    if (dx > 0 && dy > 0)
        return int16_t(-t);
    if (dx < 0)
        return int16_t(-(t + 1800));
    return int16_t(-(t + 3600));
}

void GQXToolRotate::Activate(GQXImageView* view)
{
    if (IsActive())
        return;
    GQXFeedbackTool::Activate(view);
    Reset();
    GQXImageDocument* doc = DocumentOf(view);
    GQXImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (!image)
        return;
    hadSelection_ = image->IsSelectionActive();
    GQRect r = image->Bounds();
    if (hadSelection_)
        image->GetSelectionBounds(&r);
    // The bounds are in the image's own coordinates; adding the image's place in the document
    // makes them comparable with ClientToImage's points.
    GQRect item;
    doc->GetImageRect(item, image);
    r.Offset(item.left, item.top);
    const GQPoint centre{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
    const int16_t w = int16_t(r.right - r.left), h = int16_t(r.bottom - r.top);
    unrotated_[kP0] = GQPoint{r.left, r.top};
    unrotated_[kP1] = GQPoint{r.right, r.top};
    unrotated_[kP2] = GQPoint{r.right, r.bottom};
    unrotated_[kP3] = GQPoint{r.left, r.bottom};
    // The outer ends of the two axis lines, a quarter of the size from the centre: a 400 x 200
    // picture at (0, 0) has its centre at (200, 100) and these at (300, 100) and (200, 50).
    unrotated_[kP4] = GQPoint{int16_t(centre.x + w / 4), centre.y};
    unrotated_[kP5] = GQPoint{centre.x, int16_t(centre.y - h / 4)};
    unrotated_[kCentre] = centre;
    std::copy(unrotated_, unrotated_ + kPointCount, outline_);
    if (view)
        view->WindowSurface(); // composed before the outline goes on
    handlesShown_ = true;
    ShowFeedback();
}

void GQXToolRotate::AttachView(GQXImageView* view)
{
    GQXFeedbackTool::AttachView(view);
    Activate(view);
}

void GQXToolRotate::EndGesture(GQXImageView* view)
{
    // Cancelling does not throw a preview away: the rotation already shown is made final. The
    // attached view stands in when no view is given.
    if (preview_) {
        ApplyRotation(DocumentOf(view ? view : AttachedView()));
        ForgetMe(this);
    }
    Reset();
}

void GQXToolRotate::ViewLostFocus(GQXImageView* view)
{
    // The base cancels the gesture first, so a pending preview is applied before the manager
    // forgets the tool.
    GQXFeedbackTool::ViewLostFocus(view);
    ForgetMe(this);
}

void GQXToolRotate::DetachView(GQXImageView* view)
{
    GQXFeedbackTool::DetachView(view);
    ForgetMe(this);
}

bool GQXToolRotate::OnSetCursor(GQXImageView* view, GQPoint, unsigned)
{
    SetToolCursor(view && view == AttachedView() ? nextCursor_ : 0);
    return true;
}

// p is inside when it lies on the inner side of all four edges, taken in the order of the corners,
// which turning preserves. A point on an edge gives 0 and counts as outside. For a square from (0,
// 0) to (10, 10) and p (5, 5), the top edge gives 5 * 10 - 5 * 0 = 50. The products are 64 bits
// wide because two coordinate differences multiplied can exceed an int.
bool GQXToolRotate::InsideOutline(GQPoint p) const
{
    for (int i = 0; i < 4; ++i) {
        const GQPoint a = outline_[i], b = outline_[(i + 1) % 4];
        if (int64_t(p.y - a.y) * (b.x - a.x) - int64_t(p.x - a.x) * (b.y - a.y) <= 0)
            return false;
    }
    return true;
}

GQXToolRotate::Hit GQXToolRotate::HitTest(GQXImageView* view, GQPoint client) const
{
    if (!view || !IsActive())
        return kNoOutline;
    struct Handle {
        Point point;
        Hit hit;
    } const handles[] = {{kP0, kTopLeft}, {kP1, kTopRight}, {kP2, kBottomRight},
                         {kP3, kBottomLeft}, {kP4, kAxis}, {kP5, kAxis}};
    // Handles are compared in client coordinates, so they keep their size whatever the zoom, and
    // come before the inside test because they overlap it. The inside is tested in picture
    // coordinates, where outline_ is kept.
    for (const Handle& h : handles) {
        GQPoint at;
        view->ImageToClient(outline_[h.point], at, false);
        if (HandleAround(at).ContainsPoint(client))
            return h.hit;
    }
    GQPoint p;
    view->ClientToImage(client, p, false);
    return InsideOutline(p) ? kInside : kOutside;
}

// Turns from unrotated_ each time rather than from outline_, so rounding does not build up over a
// drag. The turn is refused, leaving outline_ as it was, unless at least two of the points with
// handles stay within allowed_; the centre has no handle and is not counted.
bool GQXToolRotate::RotateOutline(GQPoint anchor, int angle)
{
    GQPoint turned[kPointCount];
    int inside = 0;
    for (int i = 0; i < kPointCount; ++i) {
        RotatePoint(&turned[i], &unrotated_[i], &anchor, angle);
        if (i < kCentre && allowed_.ContainsPoint(turned[i]))
            ++inside;
    }
    if (inside < 2)
        return false;
    std::copy(turned, turned + kPointCount, outline_);
    return true;
}

bool GQXToolRotate::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    if (tracking_)
        return true;
    tracking_ = true;
    GQPoint p;
    view->ClientToImage(point, p, false);
    const Hit hit = HitTest(view, point);
    int index;
    switch (hit) {
    case kInside:
        // The click is finished with the press, so the coming release must not be taken for the
        // end of a drag. With no rotation accumulated there is nothing to apply and the outline
        // stays.
        tracking_ = false;
        if (accumulated_ != 0) {
            HideOutline();
            ApplyRotation(DocumentOf(view));
            Reset();
            ForgetMe(this);
        }
        return true;
    // A corner turns about the opposite corner, an axis end about the centre.
    case kTopLeft: index = kP2; break;
    case kTopRight: index = kP3; break;
    case kBottomLeft: index = kP1; break;
    case kBottomRight: index = kP0; break;
    case kAxis: index = kCentre; break;
    default: tracking_ = false; return true;
    }
    GQXImage* base = DocumentOf(view) ? DocumentOf(view)->GetBaseImage() : nullptr;
    allowed_ = base ? base->Bounds() : GQRect{};
    allowed_.Deflate(2, 2);
    HideOutline();
    anchor_ = outline_[index];
    lastAccepted_ = p;
    // A press that turns nothing adds nothing to the angle.
    change_ = 0;
    // Shifts the unrotated points so that the new anchor lies at the same place in both sets;
    // turning them by accumulated_ about anchor_ then gives the outline already shown, and it does
    // not jump. With the anchor turned to (120, 40) from (100, 50), every point moves by (20,
    // -10). The shift is worked out before the loop, which changes the anchor's own entry too.
    const int dx = outline_[index].x - unrotated_[index].x, dy = outline_[index].y - unrotated_[index].y;
    for (GQPoint& u : unrotated_)
        u = GQPoint{int16_t(u.x + dx), int16_t(u.y + dy)};
    angleAtPress_ = Angle(anchor_, p);
    ShowFeedback();
    return true;
}

void GQXToolRotate::OnMouseMove(GQXImageView* view, GQPoint point, unsigned)
{
    if (!tracking_) {
        switch (HitTest(view, point)) {
        case kInside: nextCursor_ = accumulated_ != 0 ? kCursorStamp : 0; break;
        case kTopLeft:
        case kTopRight:
        case kBottomLeft:
        case kBottomRight:
        case kAxis: nextCursor_ = kCursorTurn; break;
        default: nextCursor_ = 0; break;
        }
        return;
    }
    GQPoint q;
    view->ClientToImage(point, q, false);
    if (Same(q, lastAccepted_))
        return;
    DrawFeedback();
    // Positive is clockwise on the screen: pressed level to the right of the anchor (0) and
    // dragged to 45 degrees below it (-450), the change is 450.
    const int16_t change = int16_t(angleAtPress_ - Angle(anchor_, q));
    // The angle is taken over only with an accepted outline, so CommitPreview renders what the
    // outline shows. After a refused turn the last accepted one stays.
    if (RotateOutline(anchor_, accumulated_ + change)) {
        change_ = change;
        lastAccepted_ = q;
    }
    DrawFeedback();
}

void GQXToolRotate::OnLButtonUp(GQXImageView* view, GQPoint, unsigned)
{
    if (!tracking_)
        return;
    tracking_ = false;
    // Erased before the picture beneath changes; inverting again over new pixels would leave
    // traces instead of removing the lines.
    HideOutline();
    CommitPreview(DocumentOf(view));
    view->WindowSurface(); // the preview composed before the outline goes on
    handlesShown_ = true;
    ShowFeedback();
}

void GQXToolRotate::HideOutline()
{
    HideFeedback();
    handlesShown_ = false;
}

void GQXToolRotate::DrawFeedback()
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    GQPoint c[kPointCount];
    for (int i = 0; i < kPointCount; ++i)
        view->ImageToClient(outline_[i], c[i], false);
    const int edges[][2] = {{kP0, kP1}, {kP1, kP2}, {kP2, kP3}, {kP3, kP0}, {kP4, kCentre}, {kP5, kCentre}};
    for (const auto& e : edges)
        DrawFeedbackLine(view, c[e[0]], c[e[1]], kFeedbackInvert, 1);
    if (handlesShown_)
        DrawHandles();
}

void GQXToolRotate::DrawHandles()
{
    GQXImageView* view = AttachedView();
    for (int i = kP0; i < kCentre; ++i) {
        GQPoint at;
        view->ImageToClient(outline_[i], at, false);
        DrawFeedbackRectangle(view, HandleAround(at), kFeedbackInvert | kFeedbackSolidFill, 1);
    }
}

void GQXToolRotate::CommitPreview(GQXImageDocument* doc)
{
    if (!doc)
        return;
    // The angle goes with the outline, so that a failed preview leaves the two agreeing.
    int total = accumulated_ + change_;
    // Both parts lie within a full turn, so one correction is enough: 3000 + 900 = 3900 becomes
    // 300.
    if (total >= 3600)
        total -= 3600;
    else if (total <= -3600)
        total += 3600;
    accumulated_ = int16_t(total);
    change_ = 0;
    // Takes the earlier preview back and discards its redo state, so that repeated turns start
    // from the same pixels and leave one undo state, not one for each drag.
    if (preview_) {
        doc->UndoStep();
        doc->DropRedoStates();
        preview_ = false;
    }
    const bool wasModified = doc->IsModified();
    if (!doc->PushUndoState())
        return;
    // Dropping the state also undoes a cut made by FloatSelection; the modified flag is put back
    // as it was before the push.
    auto fail = [doc, wasModified] {
        doc->DropPushedState();
        doc->SetModified(wasModified);
    };
    if (!doc->IsFloating() && !doc->FloatSelection(true))
        return fail();
    GQXImage* floating = doc->GetCurrentImage();
    // Every preview is rendered from the unrotated pixels, turned by the total.
    std::unique_ptr<GQXImage> unrotated(floating->Clone());
    GQXRotatedImage rotated;
    if (!unrotated || rotated.Attach(unrotated.get(), accumulated_) != 0)
        return fail();
    floating->Release();
    if (floating->CopyFrom(&rotated, nullptr) != 0)
        return fail();
    rotated.Release();
    // The turned image fills the upright box around the outline, so its place is the least x and
    // least y of the four corners: (50, 0), (100, 50), (50, 100) and (0, 50) give (0, 0).
    int16_t minX = outline_[kP0].x, minY = outline_[kP0].y;
    for (int i = kP1; i <= kP3; ++i) {
        minX = std::min(minX, outline_[i].x);
        minY = std::min(minY, outline_[i].y);
    }
    preview_ = true;
    doc->SetImageRect(floating, GQRect{minX, minY, int16_t(minX + floating->Width()), int16_t(minY + floating->Height())});
}

void GQXToolRotate::ApplyRotation(GQXImageDocument* doc)
{
    if (!doc)
        return;
    // A turned selection stays floating and becomes the active selection; only a turned whole
    // picture is laid into the base below.
    if (hadSelection_) {
        if (doc->IsFloating())
            doc->GetCurrentImage()->SetSelectionActive(true);
    } else if (doc->IsFloating()) {
        // The whole picture turned: the canvas takes the turned size, in the
        // background colour the cut left, and the turned picture is laid in.
        GQXImage* floating = doc->GetCurrentImage();
        GQXImage* base = doc->GetBaseImage();
        const GQXImageApplication* app = GQXImageApplication::Instance();
        const uint8_t white[3] = {255, 255, 255};
        const uint8_t* background = app ? app->GetBackgroundColour() : white;
        if (std::unique_ptr<GQXImage> laid = LaidOnBackground(floating, background)) {
            // The base's item takes the finished picture, and the floating piece is no longer
            // needed. RemoveItem only takes its item off the list, so it is deleted here, and
            // floating must not be used afterwards.
            doc->FindImageItem(base)->SetImage(laid.release());
            GQXImageDisplayItem* item = doc->FindImageItem(floating);
            doc->RemoveItem(item);
            delete item;
            doc->RefitViews();
        } else {
            std::unique_ptr<GQXImage> canvas(doc->CreateImage());
            bool replaced = false;
            // The mode and palette are read from base before SetImage puts the canvas in its
            // place. If the canvas cannot be made or filled, the old base stays and the piece is
            // merged into that.
            if (canvas && canvas->Create(base->Mode(), floating->Width(), floating->Height(), base->Palette()) == 0) {
                const GQRect whole = canvas->Bounds();
                if (canvas->FillRectColor(background, &whole, canvas->ColourChannels(), 0) == 0) {
                    doc->FindImageItem(base)->SetImage(canvas.release());
                    replaced = true;
                }
            }
            // The new canvas has exactly the piece's size, so the piece moves to its origin; on
            // the old base it is merged where it floats.
            if (replaced)
                doc->SetImageRect(floating, floating->Bounds());
            doc->MergeFloatingSelection();
            if (replaced)
                doc->RefitViews();
        }
    }
    doc->SetModified(true);
    doc->UpdateViews(0);
}
