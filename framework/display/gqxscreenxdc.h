#pragma once
// The double-buffered screen context the views draw through: between
// SetViewRect and Flush every picture is composed in a memory context (where
// mask mode lays masked pictures over one another), and Flush copies the
// composed rectangle to the surface in one pass. The composing image is kept
// from one repaint to the next of the same size (one image of the view
// rectangle's size at most) and released with the context.
//
// A repaint that draws one picture alone, not in mask mode, needs no
// composing: the picture waits until Flush and is then fitted straight into
// the device's pixels (DeviceFrame) and painted, white around it as on a new
// composing image. Anything more (a second picture, mask mode, a look at the
// layer) composes it first, as any picture.
#include "deviceframe.h"
#include "gqxmemorydc.h"
#include "gqxscreendc.h"

#include <optional>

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
    // 0 for a picture that waits for Flush; its failures are Flush's.
    int DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress) override;
    void SetMaskMode(bool on) override;
    bool GetMaskMode() override { return layer_.GetMaskMode(); }

    // The composing context, with a waiting picture composed into it.
    GQXMemoryDC& Layer();

private:
    struct Waiting {
        GQRect dst;
        GQXImage* image;
        GQRect src;
        GQXProgress* progress;
    };
    // Composes the waiting picture, if any; its failure waits for Flush.
    void ComposeWaiting();
    // The waiting picture alone, straight onto the surface.
    int PaintAlone();
    // The composed picture onto the opened screen image, band by band.
    int CopyComposed();

    GQRect pending_;
    GQXMemoryDC layer_;
    DeviceFrame frame_;
    std::optional<Waiting> waiting_;
    bool composed_ = false; // something was composed since SetViewRect
    int composeFailure_ = 0;
};
