#pragma once
// A view of its source shrunk by whole factors, N across and M down, each
// view pixel the rounded mean of an N x M block of source pixels
// ((sum + count / 2) / count per channel, across first, then down). Bilevel
// and Indexed sources are averaged in Gray or RGB and converted back. The
// view is read-only.
#include "colourchain.h"
#include "gqximage.h"

class GQXNxMDnSampleImage : public GQXImage {
public:
    GQXNxMDnSampleImage() = default;
    ~GQXNxMDnSampleImage() override;

    // Size: source width / N x source height / M. Quality is only handed on
    // to the inner view of a Bilevel or Indexed source. 2 for a factor
    // below 1.
    virtual int Attach(GQXImage* source, uint16_t n, uint16_t m, int32_t quality);
    void Release() override;
    int16_t GetTileWidth() override;
    int16_t GetTileHeight() override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Always 3.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

    uint16_t FactorX() const { return n_; }
    uint16_t FactorY() const { return m_; }

private:
    ColourChain chain_;
    uint16_t n_ = 0;
    uint16_t m_ = 0;
};
