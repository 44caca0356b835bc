/*
 * Places a text over the picture and paints it in once the user clicks elsewhere. Activate runs
 * the dialog, lists the resulting item in the document and shows a frame; the mouse handlers then
 * move the frame, reopen the dialog or commit. The item has one of two ends: CommitText renders it
 * into the picture, DropItem discards it, and both deselect the tool or leave that to their
 * caller. rect_ is the frame's position and runs ahead of the item's own rectangle during a drag.
 */
#include "gqxtoolsimpletext.h"

#include "addtextdialog.h"
#include "gqxdisplaylistitem.h"
#include "gqximagedocument.h"
#include "gqximageview.h"
#include "gqxtextdisplayitem.h"

#include "framework/app/gqxtoolmanager.h"
#include "framework/app/toolcursor.h"
#include "framework/display/feedbackdrawing.h"
#include "imaging/image/gqximage.h"

#include <new>

GQXToolSimpleText::GQXToolSimpleText(int commandId) : GQXFeedbackTool(commandId) { SetTypeWord(kTypeWord); }

GQXToolSimpleText::~GQXToolSimpleText() { delete item_; }

void GQXToolSimpleText::Deselect()
{
    if (GQXToolManager* manager = GQXToolManager::GetInstance())
        manager->DeselectTool();
}

void GQXToolSimpleText::Activate(GQXImageView* view)
{
    if (IsActive())
        return;
    GQXFeedbackTool::Activate(view);
    dragging_ = feedbackShown_ = deleteRequested_ = false;
    GQXImageDocument* doc = view ? view->GetImageDocument() : nullptr;
    item_ = doc ? new (std::nothrow) GQXTextDisplayItem : nullptr;
    if (!item_)
        return Deselect();
    GQXText& text = item_->Text();
    text.SetFontInfo(font_);
    text.SetColour(colour_);
    // The colour and font are remembered only after an accepted dialog, so a cancelled one leaves
    // the earlier choice in place.
    if (RunTextDialog() && !deleteRequested_) {
        std::copy(text.GetColour(), text.GetColour() + 3, colour_);
        font_ = text.GetFontInfo();
        // The text starts at the top-left of what the view shows.
        GQPoint origin;
        view->ClientToImage(GQPoint{0, 0}, origin, false);
        // RunTextDialog has laid the text out by now, so its rectangle has the measured size and
        // needs only shifting to the visible corner.
        rect_ = text.Rect();
        rect_.Offset(origin.x, origin.y);
        item_->SetRect(rect_);
        if (doc->AddItem(item_, false)) {
            view->WindowSurface(); // composed before the frame goes on
            ShowFeedback();
            return;
        }
    }
    // Reached when the dialog was cancelled, the text was empty or the document refused the item;
    // in each case the item is still the tool's to delete.
    delete item_;
    item_ = nullptr;
    Deselect();
}

// False stands for both a cancelled dialog and an empty text; deleteRequested_ tells them apart.
// The item is changed only when a text is accepted.
bool GQXToolSimpleText::RunTextDialog()
{
    std::unique_ptr<AddTextDialog> dialog = NewAddTextDialog();
    if (!dialog)
        return false;
    GQXText& text = item_->Text();
    dialog->SetColour(text.GetColour());
    dialog->SetText(text.GetText());
    GQXFontInfo font = text.GetFontInfo();
    dialog->SetFontInfo(font);
    // Set around the modal run so that ViewLostFocus ignores the focus passing to the dialog.
    dialogOpen_ = true;
    bool accepted = false;
    if (dialog->RunModal()) {
        const GQString entered = dialog->GetText();
        if (entered.GetLength() > 0) {
            text.SetText(entered);
            dialog->GetFontInfo(font);
            text.SetFontInfo(font);
            uint8_t rgb[3];
            dialog->GetColour(rgb);
            text.SetColour(rgb);
            text.LayoutFor(AttachedView());
            accepted = true;
        } else {
            deleteRequested_ = true;
        }
    }
    dialogOpen_ = false;
    return accepted;
}

bool GQXToolSimpleText::OnSetCursor(GQXImageView* view, GQPoint point, unsigned)
{
    if (!item_ || !view)
        return false;
    GQPoint p;
    view->ClientToImage(point, p, false);
    // dragging_ keeps the hand even when the margin limit holds the frame back and the pointer
    // leaves it.
    SetToolCursor(rect_.ContainsPoint(p) || dragging_ ? kCursorHand : kCursorStamp);
    return true;
}

bool GQXToolSimpleText::OnLButtonDown(GQXImageView* view, GQPoint point, unsigned)
{
    if (!item_)
        return false;
    GQPoint p;
    view->ClientToImage(point, p, false);
    if (rect_.ContainsPoint(p)) {
        dragging_ = true;
        last_ = p;
        return true;
    }
    dragging_ = false;
    // The frame comes off first, while the view is attached and rect_ still matches what was
    // drawn.
    HideFeedback();
    CommitText();
    SetToolCursor(0);
    return false;
}

void GQXToolSimpleText::OnMouseMove(GQXImageView* view, GQPoint point, unsigned)
{
    if (!dragging_)
        return;
    GQPoint p;
    view->ClientToImage(point, p, false);
    // When zoomed in, several client pixels map to one picture pixel, so many moves change
    // nothing.
    if (p.x == last_.x && p.y == last_.y)
        return;
    // The frame is drawn by inverting: this call erases it at the old place and the one below
    // draws it at the new. rect_ may change only between the two.
    DrawFeedback();
    rect_.Offset(p.x - last_.x, p.y - last_.y);
    // Dragged off the picture, a margin of the text stays over it.
    GQRect margin;
    // The margin is fixed on the screen, so it is converted at the current zoom: from the
    // picture's corner, 8 client pixels are 4 picture pixels at 2:1 and 16 at 1:2.
    view->ClientRectToImage(GQRect{0, 0, kMargin, kMargin}, margin);
    const int mx = margin.Width(), my = margin.Height();
    GQXImage* picture = view->GetBaseImage();
    const int width = picture ? picture->Width() : 0, height = picture ? picture->Height() : 0;
    // With a margin of 4, a text spanning -58 to 2 is pushed right by 2, to -56 to 4. The other
    // three sides work the same way.
    if (rect_.left < 0 && rect_.right < mx)
        rect_.Offset(mx - rect_.right, 0);
    if (rect_.right > width && rect_.left > width - mx)
        rect_.Offset(width - mx - rect_.left, 0);
    if (rect_.top < 0 && rect_.bottom < my)
        rect_.Offset(0, my - rect_.bottom);
    if (rect_.bottom > height && rect_.top > height - my)
        rect_.Offset(0, height - my - rect_.top);
    DrawFeedback();
    // Follows the pointer, not the limited frame, so the text starts back as soon as the pointer
    // turns round.
    last_ = p;
}

void GQXToolSimpleText::OnLButtonUp(GQXImageView* view, GQPoint, unsigned)
{
    if (!dragging_)
        return;
    dragging_ = false;
    // The item takes the new place only now; during the drag just the frame moved.
    item_->SetRect(rect_);
    if (GQXImageDocument* doc = view->GetImageDocument())
        doc->UpdateViews(0);
}

void GQXToolSimpleText::OnLButtonDblClk(GQXImageView* view, GQPoint, unsigned)
{
    if (!item_)
        return;
    deleteRequested_ = false;
    GQXImageDocument* doc = view->GetImageDocument();
    if (RunTextDialog() && !deleteRequested_) {
        HideFeedback();
        const GQRect& measured = item_->Text().Rect();
        // Keeps the top left corner where the user put it and takes the width and height from the
        // new layout.
        rect_ = GQRect{item_->Rect().left, item_->Rect().top, int16_t(item_->Rect().left + measured.Width()),
                       int16_t(item_->Rect().top + measured.Height())};
        item_->SetRect(rect_);
        doc->UpdateViews(0);
        view->WindowSurface();
        // A cancelled dialog takes neither branch: text and frame stay as they were.
        ShowFeedback();
    } else if (deleteRequested_) {
        DropItem();
        Deselect();
    }
}

void GQXToolSimpleText::DropItem()
{
    HideFeedback();
    GQXImageView* view = AttachedView();
    // The item leaves the document before it is deleted, so the display list holds no pointer to
    // freed memory.
    if (GQXImageDocument* doc = view ? view->GetImageDocument() : nullptr)
        doc->RemoveItem(item_);
    delete item_;
    item_ = nullptr;
}

void GQXToolSimpleText::EndGesture(GQXImageView*)
{
    if (!item_)
        return;
    DropItem();
    Deselect();
}

void GQXToolSimpleText::ViewLostFocus(GQXImageView* view)
{
    if (!dialogOpen_)
        GQXFeedbackTool::ViewLostFocus(view);
}

void GQXToolSimpleText::DrawFeedback()
{
    GQXImageView* view = AttachedView();
    if (!view)
        return;
    GQRect client;
    view->ImageRectToClient(rect_, client);
    DrawFeedbackRectangle(view, client, kFeedbackInvert, 1);
}

// Renders the text to an image, adds it as a floating piece and merges that piece. A selection
// already floating is merged first, so the second merge concerns the text alone. Every way out
// deletes the item and deselects the tool.
void GQXToolSimpleText::CommitText()
{
    GQXImageView* view = AttachedView();
    GQXImageDocument* doc = view ? view->GetImageDocument() : nullptr;
    if (!doc) {
        delete item_;
        item_ = nullptr;
        return Deselect();
    }
    doc->RemoveItem(item_);
    // Read before anything changes, so that a failed commit can put the flag back.
    const bool wasModified = doc->IsModified();
    if (doc->PushUndoState()) {
        bool painted = false;
        if (doc->MergeFloatingSelection() == 0) {
            GQXImage* image = item_->Text().RenderToImage(doc->GetCurrentImage(), item_->Rect());
            auto* piece = image ? new (std::nothrow) GQXImageDisplayItem(image) : nullptr;
            // The image is deleted here only when there is no piece to hold it; after that the
            // piece is the one thing to delete, and only if the document refuses it.
            if (image && !piece)
                delete image;
            if (piece) {
                piece->SetRect(item_->Rect());
                if (!doc->AddItem(piece, false))
                    delete piece;
                else
                    painted = doc->MergeFloatingSelection() == 0;
            }
        }
        if (painted) {
            doc->SetModified(true);
            doc->UpdateViews(0);
        } else {
            // Nothing of the commit stays: the state and anything in it go.
            doc->DropPushedState();
            doc->SetModified(wasModified);
        }
    }
    delete item_;
    // Cleared before Deselect, so an EndGesture reached from there finds no item and returns.
    item_ = nullptr;
    Deselect();
}
