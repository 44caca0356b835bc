#pragma once
// A view of its source turned by any angle (tenths of a degree, positive
// clockwise): a picture of the turned source's bounding size with the source
// centred in it. The corners outside the source read white (0xFF) in colour
// and unselected (0) in the mask plane, whatever the background byte. Angles
// beyond a quarter turn turn a half-turn view by the rest; Bilevel and
// Indexed sources are turned in Gray or RGB and converted back.
#include "colourchain.h"
#include "gqx180image.h"
#include "gqximage.h"
#include "gqxrotater.h"

#include <memory>

class GQXRotatedImage : public GQXImage {
public:
    GQXRotatedImage() = default;
    ~GQXRotatedImage() override;

    // 2 when the turned size does not fit 16 bits.
    virtual int Attach(GQXImage* source, int16_t angle);
    void Release() override;
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Through the Bilevel or Indexed chain and beyond a quarter turn only; 3 otherwise.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;

private:
    int ReadRotated(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);

    std::unique_ptr<GQXRotater> rotater_;
    ColourChain chain_;                        // Bilevel or Indexed source
    std::unique_ptr<GQX180Image> halfTurn_;    // beyond a quarter turn
    std::unique_ptr<GQXRotatedImage> inner_;   // beyond a quarter turn: the half-turn view turned by the rest
};
