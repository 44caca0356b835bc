/*
 * Converts a whole picture to another colour mode by copying it through a converting view into the
 * emptied destination. ConvertMode does the work for whatever mode and palette it is given; the
 * gray filter supplies ModeGray and no palette.
 */
#include "gqxfiltermodechange.h"

#include "filterids.h"

#include "framework/progress/gqxprogress.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/colour/gqxmodechangedimage.h"

GQXFilterModeChange::GQXFilterModeChange()
{
    ClearFlags(kFilterHasDialog);
    SetFlags(kFilterMergeFirst);
    SetCaption(filtercaption::kChangingDepth);
}

int GQXFilterModeChange::ConvertMode(GQXImage* source, GQXImage* destination, ColourMode mode,
                                     const GQPalette* palette)
{
    // An indexed conversion with 16 colours uses the threshold, one with 17 uses diffusion.
    // Without a palette, an indexed conversion also falls to diffusion.
    const bool threshold = mode == ModeBilevel || (mode == ModeIndexed && palette && palette->Count() <= 16);
    GQXModeChangedImage view;
    if (int r = view.Attach(source, mode, palette, threshold ? DitherThreshold : DitherDiffusion))
        return r;
    GQXProgress progress(ProgressContext());
    progress.SetTextById(Caption());
    destination->Release();
    return destination->CopyFrom(&view, &progress);
}

bool GQXFilterModeChangeGray::IsEnabled(GQXImage* image, bool) { return image && image->Mode() != ModeGray; }

int GQXFilterModeChangeGray::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    return ConvertMode(source, destination, ModeGray, nullptr);
}
