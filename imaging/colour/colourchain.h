#pragma once
// Bilevel and Indexed pictures are never filtered, resampled, averaged or
// rotated in their own form. A view of such a source works through a chain:
// the source seen in Gray (Bilevel) or RGB (to-colour view), a view of the
// same kind over that (inner view), and the inner view seen back in the
// source's mode and palette (back view). The chain owns the three views.
#include "gqximage.h"
#include "gqxmodechangedimage.h"

#include <functional>
#include <memory>

class ColourChain {
public:
    ColourChain() = default;
    ColourChain(const ColourChain&) = delete;
    ColourChain& operator=(const ColourChain&) = delete;
    ~ColourChain() { Release(); }

    // The mode a source is worked on in: Gray for Bilevel, RGB otherwise.
    static ColourMode ColourFormOf(ColourMode mode) { return mode == ModeBilevel ? ModeGray : ModeRGB; }

    // Takes inner (new and unattached; null fails with 3) and attachInner,
    // which attaches it over the to-colour view. Returns 0, 3 when memory
    // runs out, or the first failing attach's code; on failure nothing stays.
    int Build(GQXImage* source, GQXImage* inner, const std::function<int(GQXImage* toColour)>& attachInner);
    void Release();

    bool IsBuilt() const { return back_ != nullptr; }
    GQXImage* Inner() const { return inner_.get(); }
    GQXImage* Back() const { return back_.get(); }

private:
    std::unique_ptr<GQXModeChangedImage> toColour_;
    std::unique_ptr<GQXImage> inner_;
    std::unique_ptr<GQXModeChangedImage> back_;
};
