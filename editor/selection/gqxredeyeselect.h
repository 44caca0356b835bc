#pragma once
// Red-eye detection: which pixels look like the red of a flash-lit pupil,
// and the selection builder that grows a region of them from a seed.
#include "gqxnewwandselect.h"

#include <cstdint>

// Whether a pixel is red enough, for its brightness, to be part of a red eye.
bool IsRedEyePixel(uint8_t red, uint8_t green, uint8_t blue);

// The seed-colour wand whose RGB cells are red-eye pixels (other modes keep
// the seed-colour test).
class GQXRedeyeSelect : public GQXNewWandSelect {
protected:
    void Classify(const uint8_t* pixels, uint8_t* cells, int width) override;
};
