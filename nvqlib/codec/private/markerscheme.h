#pragma once
// Marker schemes of NVQ image streams. A scheme gives every JPEG marker kind
// its own code byte and the APP0 segment its own 5-byte identifier: scheme 0
// is standard JPEG, scheme 2 a fixed table of the format's own, scheme 4 every
// standard code XOR a key byte recorded in the stream header. The codec runs
// the JPEG library on standard streams and translates bytes on the way in and
// out (see MarkerTranslator); a MarkerCodes value is the translation of one call.
#include <cstdint>

namespace nvq {

enum MarkerScheme { kSchemeStandard = 0, kSchemeTwo = 2, kSchemeFour = 4 };

struct MarkerCodes {
    bool standard = true;           // scheme 0: nothing to translate
    std::uint8_t toStandard[256];   // stream code -> standard code
    std::uint8_t fromStandard[256]; // standard code -> stream code
    std::uint8_t identifier[5];     // the APP0 identifier that stands for "JFIF\0"
};

// Fills codes for scheme 0, 2 or 4 (the key matters only for 4); false for any other scheme.
bool SetMarkerScheme(int scheme, int key, MarkerCodes& codes);

// The key byte of the next encode: successive entries of the key table, from
// entry 0 after load, one per encode of any scheme, shared by the process.
int NextSchemeKey();

// The standard code that a stream code becomes when the scheme has no code for it:
// a reserved marker that the JPEG library refuses.
constexpr std::uint8_t kUnknownMarker = 0x02;

extern const std::uint8_t kSchemeTwoIdentifier[5];
extern const std::uint8_t kSchemeFourIdentifier[5];
extern const std::uint8_t kSchemeKeyTable[256];

} // namespace nvq
