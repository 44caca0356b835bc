#pragma once
// The image whose pixels live in the tile memory manager: the working store of
// the editor and of every large picture. It always has the 8-bit mask plane
// (channel 0x80) that carries the selection, and keeps the selection's bounds
// beside it. Copies share every tile with their source until one of them writes.
#include "gqximage.h"

class GQXTmmImage : public GQXImage {
public:
    GQXTmmImage() = default;
    // Shares the source's tiles; when that fails, every later operation gives 10.
    GQXTmmImage(const GQXTmmImage& other);
    ~GQXTmmImage() override;

    GQXImage* Clone() const override;
    // The base copy, then the source's selection state.
    int CopyFrom(GQXImage* source, GQXProgress* progress) override;
    // Every pixel and every mask byte start as 255; the selection state starts
    // as a new image's, whatever the image held before.
    int Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette) override;
    void Release() override;
    int FillRectColor(const uint8_t* colour, const GQRect* rect, ChannelMask mask, int32_t useMask) override;
    int FillRectValue(uint32_t value, const GQRect* rect, ChannelMask mask, int32_t useMask) override;

    // Cached; recomputed from the mask plane after any change to it. An empty
    // mask gives the whole image.
    void GetSelectionBounds(GQRect* out) override;
    void SetSelectionBounds(const GQRect* bounds) override;
    bool IsSelectionBoundsSet() override;
    void SetSelectionBoundsSet(bool set) override;
    bool IsSelectionActive() override;
    void SetSelectionActive(bool active) override;
    // 1 when the whole mask is known to be 255.
    uint32_t GetSelectionTag() override;
    void SetSelectionTag(uint32_t tag) override;
    bool IsPointSelected(const GQPoint* point) override;

    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

    // The image's handle in the tile memory manager (0 while it has no pixels).
    virtual int16_t GetTmmHandle() const;

private:
    int MoveRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write);
    int MoveBilevelRows(uint8_t* buffer, int32_t stride, const GQRect* rect, bool write);
    // Fills with the manager when the request allows it; -1 when the base must.
    int FillDirect(const uint8_t* pixel, const GQRect* rect, ChannelMask mask, int32_t useMask);
    void ScanMaskBounds();

    int16_t handle_ = 0;
    bool boundsSet_ = false;
    GQRect bounds_;
    bool active_ = false;
    uint32_t tag_ = 0;
};
