/*
 * Builds and tears down the three stacked views. Build attaches from the source outwards, because
 * each view reads the one beneath it, and undoes everything at the first failure.
 */
#include "colourchain.h"

#include <new>

int ColourChain::Build(GQXImage* source, GQXImage* inner, const std::function<int(GQXImage*)>& attachInner)
{
    Release();
    // Ownership is taken before the checks, so inner is freed on every failing path too.
    inner_.reset(inner);
    toColour_.reset(new (std::nothrow) GQXModeChangedImage);
    back_.reset(new (std::nothrow) GQXModeChangedImage);
    if (!inner_ || !toColour_ || !back_) {
        Release();
        return ImageNoMemory;
    }
    int result = toColour_->Attach(source, ColourFormOf(source->Mode()), nullptr, DitherThreshold);
    if (result == ImageOk)
        result = attachInner(toColour_.get());
    if (result == ImageOk)
        result = back_->Attach(inner_.get(), source->Mode(), source->Palette(), DitherThreshold);
    if (result != ImageOk)
        Release();
    return result;
}

void ColourChain::Release()
{
    // Each view is attached to the one after it: the outermost goes first.
    back_.reset();
    inner_.reset();
    toColour_.reset();
}
