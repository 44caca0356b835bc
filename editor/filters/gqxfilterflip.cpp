#include "gqxfilterflip.h"

#include "filterids.h"

#include "framework/progress/gqxprogress.h"
#include "imaging/image/imagecopy.h"
#include "imaging/views/gqxflipimage.h"
#include "imaging/views/gqxframedimage.h"
#include "imaging/views/gqxmirrorimage.h"

GQXFilterFlipHorizontal::GQXFilterFlipHorizontal()
{
    ClearFlags(kFilterHasDialog);
    SetFlags(kFilterLiftSelection);
    SetCaption(filtercaption::kFlipping);
}

int GQXFilterFlipHorizontal::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    GQRect bounds;
    destination->GetSelectionBounds(&bounds);
    GQXFramedImage framed;
    if (int r = framed.Attach(source, &bounds))
        return r;
    GQXMirrorImage mirrored;
    GQXFlipImage flipped;
    GQXImage* view = &mirrored;
    int r = Vertical() ? flipped.Attach(&framed) : mirrored.Attach(&framed);
    if (Vertical())
        view = &flipped;
    if (r != 0)
        return r;
    const GQRect whole{0, 0, view->Width(), view->Height()};
    // A floating piece turns over with its mask, so its old mask must not
    // decide where the new pixels go; in the picture the selection stays put.
    const bool floating = (Flags() & kFilterSourceFloating) != 0;
    const ChannelMask channels = floating ? view->ChannelFlags() : view->ChannelFlags() & ChannelsColour;
    GQXProgress progress(ProgressContext());
    progress.SetTextById(Caption());
    return CopyImageRect(destination, &bounds, view, &whole, channels, floating ? 0 : 1, &progress, 1);
}
