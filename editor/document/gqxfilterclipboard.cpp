/*
 * Implements copy, cut and paste as image filters that exchange pictures with the clipboard. Copy
 * puts the selected area on the clipboard, cut runs copy first and then removes the area, and
 * paste brings a clipboard picture in as a new floating selection. Results are reported through
 * return codes, where 0 is success, and through flags set during Apply.
 */
#include "gqxfilterclipboard.h"

#include "filterids.h"
#include "gqxmaskselect.h"

#include "framework/app/gqxclipboard.h"
#include "framework/app/gqximageapplication.h"
#include "imaging/views/gqxframedimage.h"

#include <memory>
#include <new>

GQXFilterClipboardCopy::GQXFilterClipboardCopy()
{
    ClearFlags(kFilterHasDialog | kFilterRecent | kFilterPushUndo);
    SetCaption(filtercaption::kCopying);
}

// Copying needs an active selection, since its bounds decide what is taken.
bool GQXFilterClipboardCopy::IsEnabled(GQXImage* image, bool) { return image && image->IsSelectionActive(); }

int GQXFilterClipboardCopy::Apply(GQXImage*, const GQRect&, GQXImage* destination, const GQRect&)
{
    if (!destination)
        return 1;
    GQRect bounds;
    destination->GetSelectionBounds(&bounds);
    GQXFramedImage framed;
    if (int r = framed.Attach(destination, &bounds))
        return r;
    auto* clipboard = new (std::nothrow) GQXImageClipboard;
    if (!clipboard)
        return 3;
    // Ownership is tested rather than the return code, so the object is freed exactly when the
    // clipboard did not take it.
    const int r = clipboard->SetImage(&framed);
    // The application owns the clipboard object once it took ownership.
    if (GQXClipboard::GetOwner() != clipboard)
        delete clipboard;
    return r;
}

GQXFilterClipboardCut::GQXFilterClipboardCut()
{
    // Puts back the undo flag that the copy constructor, which runs first, has cleared.
    SetFlags(kFilterPushUndo | kFilterMayLeaveSelection);
    SetFlags2(kFilterMayRemove);
    SetCaption(filtercaption::kCutting);
}

int GQXFilterClipboardCut::Apply(GQXImage* source, const GQRect& sourceRect, GQXImage* destination,
                                 const GQRect& destinationRect)
{
    // Nothing is erased unless the copy succeeded.
    if (int r = GQXFilterClipboardCopy::Apply(source, sourceRect, destination, destinationRect))
        return r;
    // A floating selection is dropped whole through the flag, so no pixels are filled.
    if (Flags() & kFilterSourceFloating) {
        SetFlags2(kFilterRemoveFloating);
        return 0;
    }
    GQRect bounds;
    destination->GetSelectionBounds(&bounds);
    static const uint8_t kWhite[3] = {255, 255, 255};
    GQXImageApplication* app = GQXImageApplication::Instance();
    // The area takes the background colour, or white when there is no application object.
    if (int r = destination->FillRectColor(app ? app->GetBackgroundColour() : kWhite, &bounds,
                                           destination->ColourChannels(), 1))
        return r;
    if (int r = GQXMaskSelect().Deselect(destination))
        return r;
    SetFlags(kFilterLeftSelection);
    return 0;
}

GQXFilterClipboardPaste::GQXFilterClipboardPaste()
{
    ClearFlags(kFilterHasDialog | kFilterRecent);
    SetFlags(kFilterMergeFirst | kFilterMayLeaveSelection);
    SetFlags2(kFilterNewDestination);
    SetCaption(filtercaption::kPasting);
}

bool GQXFilterClipboardPaste::IsEnabled(GQXImage*, bool)
{
    GQXClipboard* owner = GQXClipboard::GetOwner();
    if (owner && owner->GetKind() == GQXImageClipboard::kImageKind)
        return true;
    return IsImageOnClipboard();
}

int GQXFilterClipboardPaste::Apply(GQXImage*, const GQRect&, GQXImage* destination, const GQRect&)
{
    if (!destination)
        return 1;
    auto* owner = dynamic_cast<GQXImageClipboard*>(GQXClipboard::GetOwner());
    if (!GQXClipboard::GetOwner()) {
        // With no owner inside the program, the picture is read from the system clipboard.
        if (!IsImageOnClipboard())
            return 1;
        auto* reader = new (std::nothrow) GQXImageClipboard;
        if (!reader)
            return 1;
        if (int r = reader->Paste()) {
            delete reader;
            return r;
        }
        owner = reader;
    }
    if (!owner || !owner->GetImage())
        return 1;
    // The destination is filled from a temporary copy, so the clipboard keeps its picture for
    // another paste.
    std::unique_ptr<GQXImage> copy(owner->CopyImage());
    if (!copy)
        return 3;
    if (int r = destination->CopyFrom(copy.get(), nullptr))
        return r;
    destination->SetSelectionActive(true);
    SetFlags(kFilterLeftSelection);
    SetFlags2(kFilterNewFloating);
    return 0;
}
