#pragma once
// A drawing surface over a painter. It knows the surface's size and
// resolution and owns a DC image; drawing a picture is copying it into that
// image, scaled from the source rectangle to the destination rectangle. It
// keeps no zoom or scroll state: callers say both through the rectangles.
//
// Usual order: Attach; per picture DrawImageAt, or SetViewRect, DrawImage...,
// Flush; Detach. The painter belongs to the caller.
#include "gqrect.h"

#include <cstdint>

class GQString;
class GQXDCImage;
class GQXImage;
class GQXProgress;
class QPaintDevice;
class QPainter;

class GQXDisplayContext {
public:
    GQXDisplayContext() = default;
    GQXDisplayContext(const GQXDisplayContext&) = delete;
    GQXDisplayContext& operator=(const GQXDisplayContext&) = delete;
    virtual ~GQXDisplayContext() = default;

    // Keeps the painter and reads size and dots per inch from its device.
    virtual void Attach(QPainter* dc);
    virtual void Detach() { dc_ = nullptr; }
    virtual QPainter* GetDC() { return dc_; }

    // Device pixels; 32-bit, as a printer page at a picture's own resolution passes 16 bits.
    virtual int32_t GetWidth() { return width_; }
    virtual int32_t GetHeight() { return height_; }
    virtual int16_t GetResolution() { return xResolution_; }
    virtual int16_t GetXResolution() { return xResolution_; }
    virtual int16_t GetYResolution() { return yResolution_; }
    virtual int32_t SetWidth(int32_t width) { return width_ = width; }
    virtual int32_t SetHeight(int32_t height) { return height_ = height; }
    // New resolution; the size follows it unless the old resolution was 0.
    virtual void ScaleResolution(int16_t resolution);
    virtual void ScaleXResolution(int16_t resolution);
    virtual void ScaleYResolution(int16_t resolution);
    virtual void SetResolution(int16_t resolution) { xResolution_ = yResolution_ = resolution; }
    virtual void SetXResolution(int16_t resolution) { xResolution_ = resolution; }
    virtual void SetYResolution(int16_t resolution) { yResolution_ = resolution; }

    virtual int32_t GetPageWidth() { return GetWidth(); }
    virtual int32_t GetPageHeight() { return GetHeight(); }
    virtual int32_t GetPageOffsetX() { return 0; }
    virtual int32_t GetPageOffsetY() { return 0; }
    // Documents and pages (printers); 1 is success.
    virtual int StartDoc(const GQString* name) { return 1; }
    virtual int StartPage() { return 1; }
    virtual int EndPage() { return 1; }
    virtual int EndDoc(bool abort) { return 1; }

    virtual GQXDCImage* GetDCImage() = 0;
    // Passed to every copy as the resampling quality (0 nearest, 1 bilinear).
    virtual int GetSmoothScaling() { return smooth_; }
    virtual void SetSmoothScaling(int smooth) { smooth_ = smooth; }

    // Opens the DC image on rect of the device; its result.
    virtual int SetViewRect(const GQRect& rect);
    // Closes the DC image; 0.
    virtual int Flush();
    // The whole picture into rect: SetViewRect, DrawImage, Flush.
    virtual int DrawImageAt(const GQRect& rect, GQXImage* image, GQXProgress* progress);
    // srcRect of image into dstRect of the device, clipped to the view
    // rectangle; the source is clipped in proportion, so the picture keeps its
    // scale where the destination sticks out. 0 and nothing drawn when the
    // destination misses the view rectangle.
    virtual int DrawImage(const GQRect& dstRect, GQXImage* image, const GQRect& srcRect, GQXProgress* progress);
    // Pictures with a mask plane laid over one another (memory contexts only).
    virtual void SetMaskMode(bool on) {}
    virtual bool GetMaskMode() { return false; }
    // Page text is never drawn, on any surface.
    virtual void DrawPageText(const GQString& text, const GQRect& rect, int pointSize, int alignment) {}
    // Captions are drawn by printers only.
    virtual void DrawCaption(const GQString& text, const GQRect& rect, int pointSize, int horizontal, int vertical) {}

    const GQRect& ViewRect() const { return viewRect_; }

protected:
    // Keeps the painter and reads size and dots per inch from device (a
    // printer is measured before its painter begins).
    void AttachDevice(QPainter* dc, QPaintDevice* device);
    // The drawing of srcRect onto dstRect limited to the view rectangle: dst
    // in DC image coordinates, src the source part that lands there. False
    // when nothing lands inside.
    bool ClipToView(const GQRect& dstRect, const GQRect& srcRect, GQRect* dst, GQRect* src) const;

    QPainter* dc_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int16_t xResolution_ = 0;
    int16_t yResolution_ = 0;
    GQRect viewRect_;
    int smooth_ = 1;
};

// The part of srcRect that lands inside clip when srcRect is scaled onto
// dstRect; clip lies inside dstRect. Widened to whole source pixels.
GQRect ClipSourceInProportion(const GQRect& dstRect, const GQRect& srcRect, const GQRect& clip);
