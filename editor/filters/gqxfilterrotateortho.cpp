/*
 * Turns the whole source by a quarter by copying it through a turning view into the emptied
 * destination. The direction is fixed at construction.
 */
#include "gqxfilterrotateortho.h"

#include "filterids.h"

#include "framework/progress/gqxprogress.h"
#include "imaging/views/gqx90limage.h"
#include "imaging/views/gqx90rimage.h"

GQXFilterRotateOrtho::GQXFilterRotateOrtho(bool left) : left_(left)
{
    ClearFlags(kFilterHasDialog);
    SetFlags(kFilterLiftSelection);
    SetCaption(filtercaption::kRotating);
}

int GQXFilterRotateOrtho::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    GQX90LImage turnedLeft;
    GQX90RImage turnedRight;
    // Both views exist but only the chosen one is attached; the cast gives the two branches a
    // common base type.
    GQXOrientedView& view = left_ ? static_cast<GQXOrientedView&>(turnedLeft) : turnedRight;
    if (int r = view.Attach(source))
        return r;
    GQXProgress progress(ProgressContext());
    progress.SetTextById(Caption());
    destination->Release();
    const int r = destination->CopyFrom(&view, &progress);
    if (r == 0) {
        // The copy took the unturned bounds; its own are those of its turned mask.
        destination->SetSelectionBoundsSet(false);
        // Set after every successful turn, even of a square picture whose dimensions stay equal.
        SetFlags2(kFilterSizeChanged);
    }
    return r;
}
