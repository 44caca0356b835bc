#pragma once
// Feedback drawn from 1-bit blocks straight into a view's window surface
// (selection outlines): each block is blitted with a raster operation, and
// with the stripe pattern the pattern chooses per pixel between block and
// surface. Clipped to the size of the view's visible rectangle.
#include <QImage>
#include <QRect>

#include <cstdint>

class GQXView;

// A 1-bit image block: rows bytesPerRow apart, leftmost pixel in the top bit,
// a set bit white.
struct GQPatternBlock {
    int16_t width = 0;
    int16_t height = 0;
    int16_t bytesPerRow = 0;
    int16_t bitsPerPixel = 1;
    const uint8_t* bits = nullptr;
};

struct GQPatternBlitter {
    // Raster operations of Begin's modes.
    static constexpr uint32_t SourceCopy = 0xCC0020;
    static constexpr uint32_t SourceInvert = 0x660046;
    static constexpr uint32_t DestinationInvert = 0x550009;
    static constexpr uint32_t PatternChoosesSource = 0xE20746;

    void Init() { *this = GQPatternBlitter{}; }
    // mode 2 pattern chooses, 3 source XOR surface, 4 inverts the surface,
    // other: copy; patternFlag 2 uses the stripe pattern (advancing it). 0,
    // also for a window without a surface (then nothing is drawn); 3 for
    // blocks of other than 1 bit per pixel.
    int Begin(GQXView* window, const GQPatternBlock& block, int mode, int patternFlag);
    void Blit(const GQPatternBlock& block, int x, int y);
    void End(GQXView* window);

    GQXView* view = nullptr;
    QImage* surface = nullptr;
    QRect clip;
    uint16_t pattern[8] = {};
    bool usePattern = false;
    uint32_t rop = SourceCopy;
};
