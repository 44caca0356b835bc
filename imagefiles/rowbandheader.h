#pragma once
// The record a row-band format and its base share for one operation: the
// picture, its bands of rows and the chunk of rows being moved.
#include <cstdint>
#include <vector>

class GQXFile;

struct BandDescriptor {
    uint16_t firstWord = 0; // the page count, out of ReadHeaderInfo
    uint16_t secondWord = 0;
    // 0 bilevel, 1 gray, 2 palette, 3 RGB, 4 four channels of 32 bits,
    // 6 paired page, 8 gray stored with 4 bits, 9 as the format defines.
    uint16_t kind = 0;
    uint16_t bitsPerPixel = 0;
    int16_t width = 0;
    int16_t height = 0;
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    int32_t bytesPerRow = 0;
};

// A page and its companion, read as two bands.
inline constexpr uint16_t kKindPairedPage = 6;

inline constexpr int kPaletteColours = 256;

// A palette as headers carry it: identity, colour count, RGB triples.
struct PaletteBlock {
    uint16_t identity = 0;
    uint16_t count = 0;
    uint8_t rgb[kPaletteColours * 3] = {};
};

// What the format and the base exchange beside the descriptors.
struct RowBandExtra {
    uint16_t paletteKind = 0; // 2 when a palette was read
    uint16_t pageNumber = 0;
    PaletteBlock palette;
    std::vector<uint8_t> inkNames;
};

inline constexpr int kMaxBands = 6;

// Band flags: the channels a band moves.
inline constexpr uint16_t kBandChannelsRGB = 7;
inline constexpr uint16_t kBandChannelsFour = 15;
// On a 24-bit band: row buffers of 4/3 of the bytes per row.
inline constexpr uint16_t kBandWideBuffer = 0x80;

struct RowBandHeader {
    GQXFile* file = nullptr;
    BandDescriptor main;
    uint32_t options = 0;
    int16_t bandCount = 0;
    BandDescriptor bands[kMaxBands];
    uint16_t bandFlags[kMaxBands] = {};
    uint32_t bandWords[kMaxBands] = {};
    int16_t currentBand = 0;
    uint8_t* rowBuffer = nullptr;
    int16_t firstRow = 0;
    int16_t rowCount = 0;
    RowBandExtra* extra = nullptr;
};

// Results of the format's codec operations besides success (>= 0).
inline constexpr int16_t kRowBandCancelled = -12345;
