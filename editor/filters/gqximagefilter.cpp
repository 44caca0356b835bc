/*
 * Drives a filter run on the images and rectangles stored beforehand by SetSource and
 * SetDestination. Run does not call ResetFlags, so result bits of an earlier run stay set until a
 * caller clears them.
 */
#include "gqximagefilter.h"

#include "framework/progress/gqxprogress.h"
#include "imaging/image/gqximage.h"
#include "imaging/image/imagecopy.h"

GQXImageFilter::GQXImageFilter() = default;

int16_t GQXImageFilter::Run()
{
    if ((flags_ & kFilterHasDialog) && (flags_ & kFilterShowDialog)) {
        const int r = ParametersDialog();
        // A cancelled dialog leaves before Begin, so End is not called for it.
        if (r != 0)
            return int16_t(r);
    }
    int r = Begin();
    if (r == 0)
        r = Apply(source_, sourceRect_, destination_, destinationRect_);
    // Runs even when Begin failed and Apply was skipped, so an override of End must cope with an
    // incomplete Begin.
    End();
    return int16_t(r);
}

void GQXImageFilter::ResetFlags()
{
    ClearFlags(kFilterLeftSelection);
    ClearFlags2(kFilterNewFloating | kFilterRemoveFloating | kFilterSizeChanged);
}

int GQXImageFilter::SetShowDialog(int show)
{
    const int previous = (flags_ & kFilterShowDialog) ? 1 : 0;
    if (show & 1)
        SetFlags(kFilterShowDialog);
    else
        ClearFlags(kFilterShowDialog);
    return previous;
}

void GQXImageFilter::SetSource(GQXImage* image, const GQRect* rect)
{
    // A null image keeps the earlier source and its rectangle, whereas SetDestination stores null.
    if (!image)
        return;
    source_ = image;
    if (rect)
        sourceRect_ = *rect;
}

void GQXImageFilter::SetDestination(GQXImage* image, const GQRect* rect)
{
    destination_ = image;
    if (rect)
        destinationRect_ = *rect;
}

int GQXImageFilter::ApplyThroughView(GQXImage* view, GQXImage* destination)
{
    GQXProgress progress(ProgressContext());
    if (caption_)
        progress.SetTextById(caption_);
    GQRect bounds;
    view->GetSelectionBounds(&bounds);
    return CopyImageRect(destination, &bounds, view, &bounds, view->ChannelFlags() & ChannelsColour, 1, &progress, 1);
}
