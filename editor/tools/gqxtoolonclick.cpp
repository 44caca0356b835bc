/*
 * Checks a press against the picture and its selection, maps it into the current image's
 * coordinates and runs it as one edit on a pushed undo state. EditOnce hands the images from
 * before and after the push to the edit, and Commit keeps or drops the state by the result code.
 * pressActed_ records that the latest press left a state, which a double click takes back.
 */
#include "gqxtoolonclick.h"

#include "gqximagedocument.h"
#include "gqximageview.h"
#include "gqxwandselect.h"
#include "redeyecorrection.h"
#include "temporaryselection.h"

#include "framework/app/gqximageapplication.h"
#include "framework/app/toolcursor.h"
#include "framework/text/gqlist.h"
#include "imaging/image/gqximage.h"

#include <algorithm>

GQXToolOnClick::GQXToolOnClick(int commandId) : GQXImageTool(commandId) {}

bool GQXToolOnClick::OnSetCursor(GQXImageView* view, GQPoint point, unsigned)
{
    SetToolCursor(HitTest(view, point) ? kCursorWand : 0);
    return true;
}

void GQXToolOnClick::ViewToImage(GQXImageView* view, GQPoint& out, GQPoint point)
{
    GQXImageView* attached = AttachedView();
    if (!attached)
        return;
    attached->ClientToImage(point, out, false);
    GQXImageDocument* doc = view ? view->GetImageDocument() : attached->GetImageDocument();
    if (doc && doc->IsFloating()) {
        GQRect base, at;
        doc->GetImageRect(base, doc->GetBaseImage());
        doc->GetImageRect(at, doc->GetCurrentImage());
        // Moves the point from the base image's origin to the current one's: with the base at (0,
        // 0) and the piece at (40, 30), the point (50, 35) becomes (10, 5).
        out.x = int16_t(out.x + base.left - at.left);
        out.y = int16_t(out.y + base.top - at.top);
    }
}

bool GQXToolOnClick::HitTest(GQXImageView* view, GQPoint point)
{
    GQXImageDocument* doc = view ? view->GetImageDocument() : nullptr;
    GQXImage* image = doc ? doc->GetCurrentImage() : nullptr;
    if (!image)
        return false;
    // Starts off the picture, so that the test fails when ViewToImage leaves p untouched for want
    // of an attached view.
    GQPoint p{-1, -1};
    ViewToImage(view, p, point);
    // Off the picture there is nothing to act on.
    if (!image->Bounds().ContainsPoint(p))
        return false;
    return !image->IsSelectionActive() || image->IsPointSelected(&p);
}

bool GQXToolOnClick::Commit(GQXImageDocument* doc, int result)
{
    if (result != 0) {
        doc->DropPushedState();
        return false;
    }
    doc->SetModified(true);
    doc->UpdateViews(0);
    return true;
}

void GQXToolOnClick::OnLButtonDblClk(GQXImageView* view, GQPoint, unsigned)
{
    // Without this check, a double click whose press did nothing would drop a state that an
    // earlier edit pushed.
    if (!pressActed_ || !view)
        return;
    pressActed_ = false;
    GQXImageDocument* doc = view->GetImageDocument();
    doc->DropPushedState();
    doc->UpdateViews(0);
}

template <class Edit>
bool GQXToolOnClick::EditOnce(GQXImageView* view, Edit edit)
{
    GQXImageDocument* doc = view->GetImageDocument();
    // Taken before the push, which makes this image the previous one.
    GQXImage* previous = doc->GetCurrentImage();
    if (!doc->PushUndoState())
        return false;
    GQXImage* current = doc->GetCurrentImage();
    // A nonzero result makes Commit drop the state just pushed.
    if (!current || !previous)
        return Commit(doc, 1);
    pressActed_ = Commit(doc, edit(current, previous));
    return pressActed_;
}

GQXToolFill::GQXToolFill(int commandId) : GQXToolOnClick(commandId)
{
    SetTypeWord(kTypeWord);
    std::fill(std::begin(tolerances_), std::end(tolerances_), kTolerance);
}

// Narrows current's selection to the wand's region, fills through it, then puts the selection back
// from previous. A nonzero code from a step ends the work and makes EditOnce drop the state.
int GQXToolFill::FillAt(GQXImage* current, GQXImage* previous, GQPoint p, const uint8_t* colour) const
{
    TemporarySelection kept(current);
    GQList list(1, 1);
    if (!list.Append(&p))
        return 3;
    GQXWandSelect wand;
    const int16_t* t = tolerances_;
    wand.SetTolerances(t[0], t[1], t[2], t[3], t[4], t[5]);
    if (int r = wand.SelectAt(current, &list, kMergeIntersect, soft_, feather_))
        return r;
    GQRect bounds;
    current->GetSelectionBounds(&bounds);
    if (int r = current->FillRectColor(colour, &bounds, current->ColourChannels(), 1))
        return r;
    return kept.Restore(previous);
}

bool GQXToolFill::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    // Cleared first, so that a press that does not act leaves nothing for a double click to take
    // back.
    pressActed_ = false;
    if (!HitTest(view, point))
        return false;
    GQPoint p{};
    ViewToImage(view, p, point);
    static const uint8_t kBlack[3] = {0, 0, 0};
    GQXImageApplication* app = GQXImageApplication::Instance();
    const uint8_t* colour = app ? app->GetForegroundColour() : kBlack;
    return EditOnce(view, [&](GQXImage* current, GQXImage* previous) { return FillAt(current, previous, p, colour); });
}

GQXToolRedEye::GQXToolRedEye(int commandId) : GQXToolOnClick(commandId) { SetTypeWord(kTypeWord); }

bool GQXToolRedEye::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    pressActed_ = false;
    if (!HitTest(view, point))
        return false;
    GQPoint p{};
    ViewToImage(view, p, point);
    // HitTest has already found the view, its document and the current image, so this chain needs
    // no null checks.
    if (view->GetImageDocument()->GetCurrentImage()->ColourChannels() != ChannelsRGB)
        return false;
    return EditOnce(view,
                    [&](GQXImage* current, GQXImage* previous) { return CorrectRedEye(current, previous, p); });
}
