#pragma once
// Makes a small picture out of a large one in a single pass: the image
// presents the source's size, so a decoder writes the full picture into it
// row by row, and every written pixel is added into a cell of the small grid
// (16.16 fixed-point stepping, no division per pixel); nothing of the full
// picture is kept. GetPixels finishes the averages and sharpens RGB
// thumbnails once. RGB thumbnails hold three bytes a pixel, others one.
#include "gqximage.h"

#include "platform/system/memory.h"

class GQXThumbnailImage : public GQXImage {
public:
    GQXThumbnailImage() = default;
    // Copies the pixels, the sums written so far and the reduction factor.
    GQXThumbnailImage(const GQXThumbnailImage& other);
    ~GQXThumbnailImage() override;

    // Null when out of memory.
    GQXImage* Clone() const override;
    void Release() override;
    // Always 9 with 3 latched: read the thumbnail with GetPixels.
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Accumulates source pixels; the mask and flags are not used.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // The thumbnail fits maxWidth x maxHeight, keeping the aspect ratio and
    // never enlarging. 0, 3 when memory runs out, 2 for an empty source size.
    virtual int Create(ColourMode mode, int16_t sourceWidth, int16_t sourceHeight, int32_t unused, int16_t maxWidth,
                       int16_t maxHeight);

    // rect in thumbnail coordinates, inside the thumbnail (else 2).
    int GetPixels(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);

    bool HasPixels() const { return pixels_ != nullptr; }
    int16_t ThumbnailWidth() const { return thumbWidth_; }
    int16_t ThumbnailHeight() const { return thumbHeight_; }
    int16_t ReductionFactor() const { return factor_; }

private:
    struct Cell {
        uint32_t count;
        uint32_t sum[3];
    };
    bool IsRGB() const { return mode_ == ModeRGB; }
    struct Run {
        uint32_t column;
        uint32_t length;
    };
    int MeasureRuns(int left, int count);
    template <int N>
    void AccumulateRow(Cell* cells, const uint8_t* pixels, int runs) const;
    void Finish();
    void Sharpen(uint8_t* pixels);

    platform::BlockHandle pixels_ = nullptr;
    int32_t rowBytes_ = 0;
    int16_t thumbWidth_ = 0;
    int16_t thumbHeight_ = 0;
    bool pending_ = false;
    Cell* cells_ = nullptr;
    Run* runs_ = nullptr; // thumbnail width entries: a row's runs of pixels per cell
    uint32_t stepX_ = 0; // 16.16
    uint32_t stepY_ = 0;
    int16_t factor_ = 1;
};
