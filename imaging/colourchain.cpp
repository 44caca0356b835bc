/*
 * Links the source, a colour conversion, inner and a conversion back to the source's mode, and
 * owns the last three.
 */
#include "colourchain.h"

#include "gqxmodechangedimage.h"

#include <new>

int ColourChain::Build(GQXImage* source, GQXImage* inner, const std::function<int(GQXImage*)>& attachInner)
{
    Release();
    // inner is stored before the checks, so each failure below deletes it through Release and the
    // caller must not.
    inner_ = inner;
    toColour_ = new (std::nothrow) GQXModeChangedImage;
    back_ = new (std::nothrow) GQXModeChangedImage;
    if (!inner_ || !toColour_ || !back_) {
        Release();
        return ImageNoMemory;
    }
    int result = toColour_->Attach(source, ColourFormOf(source->Mode()), nullptr, DitherThreshold);
    if (result == ImageOk)
        result = attachInner(toColour_);
    if (result == ImageOk)
        result = back_->Attach(inner_, source->Mode(), source->Palette(), DitherThreshold);
    if (result != ImageOk)
        Release();
    return result;
}

void ColourChain::Release()
{
    // Runs from the end of the chain backwards, so each image goes before the one it was attached
    // to.
    delete back_;
    delete inner_;
    delete toColour_;
    back_ = nullptr;
    inner_ = nullptr;
    toColour_ = nullptr;
}

GQXImage* ColourChain::Back() const { return back_; }
