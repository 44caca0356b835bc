#pragma once
// The colour table of an Indexed image, with a lazily built inverse colour
// map (nearest index for every colour at 5 bits per channel, 32 KB).
// Images own their palettes; converters and ditherers only borrow them.
#include <cstdint>

struct GQColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

inline constexpr int InverseMapSize = 32768;

// Cell of the inverse map for a colour: top five bits of each channel.
inline int InverseMapCell(int r, int g, int b) { return ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3); }

class GQPalette {
public:
    // Entries are left for the caller to fill. When they cannot be
    // allocated the palette has count 0 (use Make to see the failure).
    explicit GQPalette(int count);
    // Same colours; no inverse map (rebuilt when needed). Count 0 on failure.
    GQPalette(const GQPalette& other);
    virtual ~GQPalette();
    GQPalette& operator=(const GQPalette&) = delete;

    // A new palette of count entries (zeroed), or null when memory runs out.
    static GQPalette* Make(int count);
    // A copy, or null when memory runs out (also for a null palette).
    static GQPalette* Duplicate(const GQPalette* palette);

    int Count() const { return count_; }
    GQColour* Entries() { return entries_; }
    const GQColour* Entries() const { return entries_; }
    // The colour at index; black for an index beyond the entries.
    const GQColour& Entry(int index) const;
    void SetEntry(int index, uint8_t red, uint8_t green, uint8_t blue);

    bool operator==(const GQPalette& other) const;
    bool operator!=(const GQPalette& other) const { return !(*this == other); }

    // Builds (or rebuilds) the inverse map: 1, or 0 when memory runs out.
    int BuildInverseMap();
    // The map, or null until built.
    const uint8_t* InverseMap() const { return inverseMap_; }

private:
    int16_t count_ = 0;
    GQColour* entries_ = nullptr;
    uint8_t* inverseMap_ = nullptr;
};

// Fills every cell of a 5-bit map with the index of the colour nearest the
// cell's centre. The first form lets the lowest index win a tie, the
// brute-force one the highest (and gives 0 everywhere without colours).
// Both handle at most 256 colours.
void BuildInverseColourMap(uint8_t* map, int bits, const GQColour* colours, int count);
void BuildInverseColourMapExhaustive(uint8_t* map, int bits, const GQColour* colours, int count);
