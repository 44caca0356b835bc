#pragma once
// The double-buffered screen context the views draw through: between
// SetViewRect and Flush every picture is composed in a memory context (where
// mask mode lays masked pictures over one another), and Flush copies the
// composed rectangle to the surface in one pass.
#include "gqxmemorydc.h"
#include "gqxscreendc.h"

class GQXScreenXDC : public GQXScreenDC {
public:
    GQXScreenXDC() { layer_.SetSmoothScaling(smooth_); }
    ~GQXScreenXDC() override = default;

    void Attach(QPainter* dc) override;
    void Detach() override;
    // Creates the composing image of rect's size.
    int SetViewRect(const GQRect& rect) override;
    // Copies the composed picture to the surface, then always releases the
    // composing image; the first failure is the result.
    int Flush() override;
    int DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress) override;
    void SetMaskMode(bool on) override { layer_.SetMaskMode(on); }
    bool GetMaskMode() override { return layer_.GetMaskMode(); }

    GQXMemoryDC& Layer() { return layer_; }

private:
    GQRect pending_;
    GQXMemoryDC layer_;
};
