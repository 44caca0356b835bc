#pragma once
// A view of its source scaled to another size. Colour pictures are scaled
// bilinearly; reductions by 2 or more in either direction are first
// box-averaged by whole factors (a down-sampled view) so that the engine
// reduces by less than 2, and every colour reduction whose width ratio,
// rounded, is 2 or more is sharpened on reading. Bilevel and Indexed
// pictures are scaled by nearest neighbour (Bilevel through its gray form).
// Writes pass only through a view of the source's size or a Bilevel chain.
#include "colourchain.h"
#include "gqxbiresample.h"
#include "gqximage.h"
#include "gqxnxmdnsampleimage.h"

#include <memory>

class GQXResizedImage : public GQXImage {
public:
    GQXResizedImage() = default;
    ~GQXResizedImage() override;

    // Engines the caller made and keeps owning: readEngine maps (width,
    // height) from the source's size, writeEngine the other way.
    virtual int Attach(GQXImage* source, int16_t width, int16_t height, GQXBiResample* readEngine,
                       GQXBiResample* writeEngine);
    // Chooses and builds the engines itself. quality 0: nearest neighbour;
    // 1: bilinear; other: nearest neighbour after the box average. 2 for an
    // empty size.
    virtual int Create(GQXImage* source, int16_t width, int16_t height, int32_t quality);
    void Release() override;
    int16_t GetTileWidth() override { return 128; }
    int16_t GetTileHeight() override { return 128; }
    // Sharpened for reductions; without memory for that, unsharpened.
    int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // 3 unless the view passes through or is Bilevel.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

    int16_t SharpeningFactor() const { return sharpening_; }
    bool IsPassThrough() const { return passThrough_; }
    // The down-sampled first stage of a two-stage reduction, or null.
    const GQXNxMDnSampleImage* DownSampled() const { return downSampled_.get(); }
    // The inner resize of a two-stage reduction, or null.
    const GQXResizedImage* Reduced() const { return reduced_.get(); }
    const GQXBiResample* ReadEngine() const { return read_; }

private:
    int ReadResampled(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    // Nearest neighbour from a source that reads rows cheaply: reads only the
    // source rows the destination rows pick.
    int ReadPicked(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);

    GQXBiResample* read_ = nullptr;
    GQXBiResample* write_ = nullptr;
    // The engines themselves when Create made them; empty when Attach was given them.
    std::unique_ptr<GQXBiResample> ownedRead_;
    std::unique_ptr<GQXBiResample> ownedWrite_;
    bool passThrough_ = false;
    int16_t sharpening_ = 1;
    ColourChain chain_;                                // Bilevel source
    std::unique_ptr<GQXNxMDnSampleImage> downSampled_; // two-stage reduction
    std::unique_ptr<GQXResizedImage> reduced_;         // two-stage reduction
};
