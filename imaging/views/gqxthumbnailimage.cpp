/*
 * Averages a full-size picture down to a thumbnail while it is being written. Create fixes the
 * thumbnail size and the 16.16 steps, WriteRaw adds counts and sums into cells_ and sets pending_,
 * and GetPixels has Finish turn the sums into pixels_ when something is pending. width_ and
 * height_ are the source's size, thumbWidth_ and thumbHeight_ that of the pixels handed out.
 * Create must succeed before pixels are written or fetched; until then both calls return an error.
 */
#include "gqxthumbnailimage.h"

#include "gqxumsharp3x3.h"
#include "pixelbuffer.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>
#include <new>

// When the original holds no memory the copy keeps null pointers, and when an allocation fails it
// drops all three, so HasPixels tells whether the copy has a picture. runs_ gets memory but no
// contents, because each WriteRaw measures its runs anew.
GQXThumbnailImage::GQXThumbnailImage(const GQXThumbnailImage& other)
    : GQXImage(other), rowBytes_(other.rowBytes_), thumbWidth_(other.thumbWidth_),
      thumbHeight_(other.thumbHeight_), pending_(other.pending_), stepX_(other.stepX_), stepY_(other.stepY_),
      factor_(other.factor_)
{
    if (!other.pixels_ || !other.cells_)
        return;
    // The sums go with the pixels: a copy made while writes are pending must
    // finish to the same picture as the original.
    const std::size_t cellBytes = sizeof(Cell) * thumbWidth_ * thumbHeight_;
    cells_ = static_cast<Cell*>(platform::Allocate(cellBytes));
    runs_ = static_cast<Run*>(platform::Allocate(sizeof(Run) * thumbWidth_));
    pixels_ = platform::BlockDuplicate(other.pixels_);
    if (!cells_ || !runs_ || !pixels_) {
        Release();
        return;
    }
    std::memcpy(cells_, other.cells_, cellBytes);
}

GQXThumbnailImage::~GQXThumbnailImage() { Release(); }

GQXImage* GQXThumbnailImage::Clone() const { return CloneStore(*this); }

void GQXThumbnailImage::Release()
{
    platform::BlockFree(pixels_);
    platform::Release(cells_);
    platform::Release(runs_);
    // Null pointers mark the image as empty for WriteRaw and GetPixels and keep a second Release
    // from freeing the same memory.
    pixels_ = nullptr;
    cells_ = nullptr;
    runs_ = nullptr;
}

int GQXThumbnailImage::Create(ColourMode mode, int16_t sourceWidth, int16_t sourceHeight, int32_t,
                              int16_t maxWidth, int16_t maxHeight)
{
    Release();
    // The sizes come from file headers: an empty one would divide by zero.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return ImageBadArgument;
    mode_ = mode;
    channels_ = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
    width_ = sourceWidth;
    height_ = sourceHeight;
    factor_ = 1;
    // The smaller ratio wins, so both sides fit: 1600 x 1200 into 160 x 160 gives 0.1 and a
    // thumbnail of 160 x 120.
    const double scale = std::min(double(maxWidth) / sourceWidth, double(maxHeight) / sourceHeight);
    if (scale <= 1) {
        // A very long picture could be cut to no rows at all: 3000 x 10 into 100 x 100 gives a
        // height of 0.33, raised to 1.
        thumbWidth_ = int16_t(std::max(1, int(sourceWidth * scale)));
        thumbHeight_ = int16_t(std::max(1, int(sourceHeight * scale)));
        // The width ratio rounded to the nearest whole number: (80 + 1600) / 160 gives 10 for 1600
        // x 1200. Sharpen picks its strength by it.
        factor_ = int16_t((thumbWidth_ / 2 + sourceWidth) / thumbWidth_);
    } else {
        thumbWidth_ = sourceWidth;
        thumbHeight_ = sourceHeight;
    }
    rowBytes_ = IsRGB() ? thumbWidth_ * 3 : thumbWidth_;
    pixels_ = platform::BlockAlloc(std::size_t(rowBytes_) * thumbHeight_);
    if (!pixels_)
        return ImageNoMemory;
    std::memset(platform::BlockLock(pixels_), 255, platform::BlockSize(pixels_));
    platform::BlockUnlock(pixels_);
    cells_ = static_cast<Cell*>(platform::AllocateZeroed(sizeof(Cell) * thumbWidth_ * thumbHeight_));
    runs_ = static_cast<Run*>(platform::Allocate(sizeof(Run) * thumbWidth_));
    if (!cells_ || !runs_) {
        Release();
        return ImageNoMemory;
    }
    pending_ = false;
    // Thumbnail cells per source pixel, at most 1.0 (65536). Rounding down keeps the last pixel
    // inside the grid: 160 over 1600 gives 6553, and column 1599 lands in cell 159.
    stepX_ = uint32_t(thumbWidth_) * 65536u / uint32_t(sourceWidth);
    stepY_ = uint32_t(thumbHeight_) * 65536u / uint32_t(sourceHeight);
    return ImageOk;
}

int GQXThumbnailImage::ReadRaw(uint8_t*, int32_t, const GQRect*, ChannelMask, uint32_t)
{
    return SetLastError(ImageNoMemory);
}

// Where the pixels of a source row from column left fall: runs of pixels
// that share a cell, found by the 16.16 stepping once for every row of a write.
int GQXThumbnailImage::MeasureRuns(int left, int count)
{
    uint32_t column = (uint32_t(left) * stepX_) >> 16;
    uint32_t fraction = (uint32_t(left) * stepX_) & 0xFFFF;
    int runs = 0;
    uint32_t length = 0;
    for (int x = 0; x < count; ++x) {
        ++length;
        fraction += stepX_;
        // The step is at most 1.0, so a carry moves on by exactly one cell. Five pixels into two
        // cells step by 26214: the third pixel carries, giving the runs {0, 3} and {1, 2}, the
        // second one closed after the loop.
        if (fraction > 0xFFFF) {
            runs_[runs++] = Run{column, length};
            length = 0;
            column += fraction >> 16;
            fraction &= 0xFFFF;
        }
    }
    if (length)
        runs_[runs++] = Run{column, length};
    return runs;
}

// Adds one source row into its row of cells, a run at a time.
template <int N>
void GQXThumbnailImage::AccumulateRow(Cell* cells, const uint8_t* pixels, int runs) const
{
    for (int r = 0; r < runs; ++r) {
        const Run& run = runs_[r];
        Cell& cell = cells[run.column];
        cell.count += run.length;
        uint32_t s0 = 0, s1 = 0, s2 = 0;
        for (uint32_t x = 0; x < run.length; ++x, pixels += N) {
            s0 += pixels[0];
            if constexpr (N == 3) {
                s1 += pixels[1];
                s2 += pixels[2];
            }
        }
        cell.sum[0] += s0;
        if constexpr (N == 3) {
            cell.sum[1] += s1;
            cell.sum[2] += s2;
        }
    }
}

int GQXThumbnailImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask, uint32_t)
{
    if (!cells_)
        return ImageNoMemory;
    const int runs = MeasureRuns(rect->left, rect->Width());
    // The start is taken from rect->top itself, so a picture written in bands falls into the same
    // cells as one written whole. Pixels written twice also count twice.
    uint32_t targetRow = (uint32_t(rect->top) * stepY_) >> 16;
    uint32_t rowFraction = (uint32_t(rect->top) * stepY_) & 0xFFFF;
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride) {
        Cell* cellRow = cells_ + std::size_t(targetRow) * thumbWidth_;
        if (IsRGB())
            AccumulateRow<3>(cellRow, buffer, runs);
        else
            AccumulateRow<1>(cellRow, buffer, runs);
        rowFraction += stepY_;
        targetRow += rowFraction >> 16;
        rowFraction &= 0xFFFF;
    }
    pending_ = true;
    return ImageOk;
}

int GQXThumbnailImage::GetPixels(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    if (!pixels_)
        return ImageNoMemory;
    if (rect->left < 0 || rect->top < 0 || rect->right > thumbWidth_ || rect->bottom > thumbHeight_)
        return ImageBadArgument;
    auto* pixels = static_cast<uint8_t*>(platform::BlockLock(pixels_));
    // The cells keep their sums after Finish, so a later write rebuilds the picture from them and
    // never sharpens an already sharpened one. Finish locks pixels_ again inside this lock.
    if (pending_)
        Finish();
    const int n = ChannelCount(mask);
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride)
        std::memcpy(buffer, pixels + y * rowBytes_ + n * rect->left, size_t(n * rect->Width()));
    platform::BlockUnlock(pixels_);
    return ImageOk;
}

void GQXThumbnailImage::Finish()
{
    auto* pixels = static_cast<uint8_t*>(platform::BlockLock(pixels_));
    const int n = IsRGB() ? 3 : 1;
    for (int y = 0; y < thumbHeight_; ++y)
        for (int x = 0; x < thumbWidth_; ++x) {
            // A cell that no pixel reached stays white. Averages are cut, not rounded: 500 over 3
            // gives 166.
            const Cell& cell = cells_[std::size_t(y) * thumbWidth_ + x];
            uint8_t* p = pixels + y * rowBytes_ + x * n;
            for (int c = 0; c < n; ++c)
                p[c] = cell.count ? uint8_t(cell.sum[c] / cell.count) : 255;
        }
    if (IsRGB())
        Sharpen(pixels);
    platform::BlockUnlock(pixels_);
    pending_ = false;
}

void GQXThumbnailImage::Sharpen(uint8_t* pixels)
{
    // The filter's band: each row framed by copies of its first and last
    // pixel, the first and last rows repeated above and below.
    const int32_t paddedStride = rowBytes_ + 6;
    // The filter reads this copy while it writes pixels, so no neighbour is sharpened before it is
    // read. Without the memory the plain averages stand.
    PixelBuffer padded = AllocatePixels(std::size_t(paddedStride) * (thumbHeight_ + 2));
    if (!padded)
        return;
    for (int y = 0; y < thumbHeight_ + 2; ++y) {
        const uint8_t* row = pixels + std::clamp(y - 1, 0, thumbHeight_ - 1) * rowBytes_;
        uint8_t* out = padded.get() + y * paddedStride;
        std::memcpy(out, row, 3);
        std::memcpy(out + 3, row, size_t(rowBytes_));
        std::memcpy(out + 3 + rowBytes_, row + rowBytes_ - 3, 3);
    }
    GQXUMSharp3x3 sharpen(NeighbourMeanWeights, ReductionSharpenAmount(factor_), 0);
    sharpen.ProcessRGB(pixels, padded.get(), thumbWidth_, thumbHeight_, rowBytes_, paddedStride);
}
