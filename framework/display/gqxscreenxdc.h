#pragma once
// The double-buffered screen context the views draw through: between
// SetViewRect and Flush every picture is composed in a memory context (where
// mask mode lays masked pictures over one another), and Flush copies the
// composed rectangle to the surface in one pass. The composing image is kept
// from one repaint to the next of the same size (one image of the view
// rectangle's size at most) and released with the context.
#include "gqxmemorydc.h"
#include "gqxscreendc.h"

class GQXScreenXDC : public GQXScreenDC {
public:
    GQXScreenXDC() { layer_.SetSmoothScaling(smooth_); }
    ~GQXScreenXDC() override = default;

    void Attach(QPainter* dc) override;
    void Detach() override;
    // Opens the composing image of rect's size: the kept one when the size
    // is the same, else a new one.
    int SetViewRect(const GQRect& rect) override;
    // Copies the composed picture to the surface and closes the composing
    // image; after a failure it releases it. The first failure is the result.
    int Flush() override;
    int DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress) override;
    void SetMaskMode(bool on) override { layer_.SetMaskMode(on); }
    bool GetMaskMode() override { return layer_.GetMaskMode(); }

    GQXMemoryDC& Layer() { return layer_; }

private:
    // The composed picture onto the opened screen image, band by band.
    int CopyComposed();

    GQRect pending_;
    GQXMemoryDC layer_;
};
