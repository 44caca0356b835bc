/*
 * Scales a source by one of four routes, which Create or Attach fixes and ReadRaw follows:
 * straight through for an equal size, a down-sampled view plus an inner resize, a Bilevel chain,
 * or a resampling engine. ReadRect sits above them and sharpens when Create found a large enough
 * reduction. The engine route either fetches one source block or, for cheap row reads, just the
 * picked rows. Both setup methods begin with Release, so a view can be set up again.
 */
#include "gqxresizedimage.h"

#include "edgeextendedblock.h"
#include "gqxbilinearinterp.h"
#include "gqxnxmdnsampleimage.h"
#include "gqxumsharp3x3.h"
#include "pixelbuffer.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
bool IsColour(ColourMode mode) { return mode != ModeBilevel && mode != ModeIndexed; }
} // namespace

GQXResizedImage::~GQXResizedImage() { Release(); }

void GQXResizedImage::Release()
{
    source_ = nullptr;
    read_ = nullptr;
    write_ = nullptr;
    ownedRead_.reset();
    ownedWrite_.reset();
    chain_.Release();
    // The inner resize reads from the down-sampled view, so it goes first.
    reduced_.reset();
    downSampled_.reset();
    passThrough_ = false;
}

int GQXResizedImage::Create(GQXImage* source, int16_t width, int16_t height, int32_t quality)
{
    Release();
    // Release leaves this factor alone, so it is reset here. For the same reason a factor chosen
    // below survives the Release inside Attach.
    sharpening_ = 1;
    const int sw = source->Width();
    const int sh = source->Height();
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return ImageBadArgument;
    if (sw == width && sh == height) {
        passThrough_ = true;
        source_ = source;
        CopyAttributes(source);
        return ImageOk;
    }
    const bool colour = IsColour(source->Mode());
    // The width ratio is rounded to nearest, and 1 means no sharpening. Going from 1000 x 800 to
    // 300 x 200 gives (1000 + 150) / 300 = 3.
    if (sw > width && sh > height && quality != 0 && colour)
        sharpening_ = int16_t((sw + width / 2) / width);
    // Whole factors are rounded down so that averaging never goes below the target size. For 1000
    // x 800 to 300 x 200 they are 3 and 4, the averaged picture is 333 x 200, and the inner resize
    // covers the rest.
    const int fx = std::max(1, sw / width);
    const int fy = std::max(1, sh / height);
    if ((fx >= 2 || fy >= 2) && quality != 0 && colour) {
        downSampled_.reset(new (std::nothrow) GQXNxMDnSampleImage);
        reduced_.reset(new (std::nothrow) GQXResizedImage);
        if (!downSampled_ || !reduced_) {
            Release();
            return ImageNoMemory;
        }
        int result = downSampled_->Attach(source, uint16_t(fx), uint16_t(fy), 0);
        // The recursion goes one level deep: after averaging, both ratios are below 2, so the
        // inner Create takes an engine or, if the size already matches, passes through.
        if (result == ImageOk)
            result = reduced_->Create(downSampled_.get(), width, height, quality);
        if (result != ImageOk) {
            Release();
            return result;
        }
        // Reads go through reduced_, and read_ stays null on this route.
        source_ = source;
        CopyAttributes(source);
        width_ = width;
        height_ = height;
        return ImageOk;
    }
    std::unique_ptr<GQXBiResample> readEngine;
    std::unique_ptr<GQXBiResample> writeEngine;
    if (colour && quality == 1) {
        readEngine.reset(new (std::nothrow) GQXBiLinearInterp(width, height, sw, sh));
        writeEngine.reset(new (std::nothrow) GQXBiLinearInterp(sw, sh, width, height));
    } else {
        readEngine.reset(new (std::nothrow) GQXBiResample(width, height, sw, sh));
        writeEngine.reset(new (std::nothrow) GQXBiResample(sw, sh, width, height));
    }
    // The engines stay in local pointers until Attach has succeeded, because its Release would
    // destroy them if they were already in the owning members. On failure the locals free them.
    int result =
        readEngine && writeEngine ? Attach(source, width, height, readEngine.get(), writeEngine.get()) : ImageNoMemory;
    if (result != ImageOk)
        return result;
    ownedRead_ = std::move(readEngine);
    ownedWrite_ = std::move(writeEngine);
    return ImageOk;
}

int GQXResizedImage::Attach(GQXImage* source, int16_t width, int16_t height, GQXBiResample* readEngine,
                            GQXBiResample* writeEngine)
{
    Release();
    if (source->Mode() == ModeBilevel) {
        auto* inner = new (std::nothrow) GQXResizedImage;
        // The inner view borrows the same two engines, since turning Bilevel into gray leaves the
        // picture's size unchanged.
        int result = chain_.Build(source, inner, [&](GQXImage* gray) {
            return inner->Attach(gray, width, height, readEngine, writeEngine);
        });
        if (result != ImageOk) {
            Release();
            return result;
        }
    }
    source_ = source;
    read_ = readEngine;
    write_ = writeEngine;
    CopyAttributes(source);
    width_ = width;
    height_ = height;
    return ImageOk;
}

int GQXResizedImage::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    const int bytesPerPixel = ChannelCount(mask);
    if (sharpening_ <= 1 || (bytesPerPixel != 1 && bytesPerPixel != 3))
        return GQXImage::ReadRect(buffer, stride, rect, mask, flags);
    // The 3 x 3 sharpening needs one neighbour on each side, so a 100 x 50 request is resampled as
    // 102 x 52.
    GQRect band = *rect;
    band.Inflate(1, 1);
    const int32_t bandStride = bytesPerPixel * band.Width();
    PixelBuffer bandPixels = AllocatePixels(std::size_t(bandStride) * band.Height());
    if (bandPixels && GQXImage::ReadRect(bandPixels.get(), bandStride, &band, mask, flags) == ImageOk) {
        GQXUMSharp3x3 sharpen(NeighbourMeanWeights, ReductionSharpenAmount(sharpening_), 0);
        const int result =
            bytesPerPixel == 3
                ? sharpen.ProcessRGB(buffer, bandPixels.get(), rect->Width(), rect->Height(), stride, bandStride)
                : sharpen.ProcessGray(buffer, bandPixels.get(), rect->Width(), rect->Height(), stride, bandStride);
        if (result == 0)
            return ImageOk;
    }
    // Short of memory the reduction is shown unsharpened rather than not at all.
    return GQXImage::ReadRect(buffer, stride, rect, mask, flags);
}

int GQXResizedImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    // The order matters: the first two routes have no engine, so they must be settled before
    // ReadResampled uses read_.
    if (passThrough_)
        return source_->ReadRect(buffer, stride, rect, mask, flags);
    if (reduced_)
        return reduced_->ReadRect(buffer, stride, rect, mask, flags);
    if (chain_.IsBuilt())
        return chain_.Back()->ReadRect(buffer, stride, rect, mask, flags);
    return ReadResampled(buffer, stride, rect, mask, flags);
}

int GQXResizedImage::ReadResampled(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                   uint32_t flags)
{
    // An empty rectangle has no last column, which ReadPicked relies on when it looks up
    // rect->right - 1.
    if (rect->IsEmpty())
        return ImageOk;
    if (read_->PicksSourcePixels() && source_->ReadsSingleRowsCheaply())
        return ReadPicked(buffer, stride, rect, mask, flags);
    uint32_t x0, xSpan, y0, ySpan;
    read_->GetSourceRect(&x0, &xSpan, &y0, &ySpan, rect->left, rect->Width(), rect->top, rect->Height());
    const int n = ChannelCount(mask);
    const int32_t blockStride = int32_t(n * xSpan);
    PixelBuffer block = AllocatePixels(std::size_t(blockStride) * ySpan);
    if (!block)
        return ImageNoMemory;
    const int result = ReadEdgeExtendedBlock(source_, block.get(), int(x0), int(y0), int(xSpan), int(ySpan), mask, flags);
    if (result != ImageOk)
        return result;
    // The block's origin goes along with it, so the engine can relate source coordinates to
    // positions in the buffer.
    read_->Resample(buffer, rect->left, rect->Width(), rect->top, rect->Height(), stride, block.get(), x0, y0,
                    blockStride, mask);
    return ImageOk;
}

// A reduction picks one source row in several and an enlargement repeats
// rows: reading the whole source block, as the interpolating engines must,
// moves several times the pixels that are kept. Where a one-row read costs
// little more than its bytes, only the kept rows are read, each over the
// columns from the first pick to the last.
int GQXResizedImage::ReadPicked(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    const int n = ChannelCount(mask);
    const uint32_t x0 = read_->PickedColumn(uint32_t(rect->left));
    // The last wanted column's pick plus one makes an exclusive edge. This relies on picks not
    // decreasing from left to right.
    const uint32_t x1 = read_->PickedColumn(uint32_t(rect->right - 1)) + 1;
    const int32_t rowStride = int32_t(n * (x1 - x0));
    const std::size_t rowBytes = std::size_t(n) * rect->Width();
    PixelBuffer row = AllocatePixels(std::size_t(rowStride));
    if (!row)
        return ImageNoMemory;
    const uint8_t* previous = nullptr;
    uint32_t previousRow = 0;
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride) {
        const uint32_t sourceRow = read_->PickedRow(uint32_t(y));
        // When a height is doubled, two neighbouring rows can pick the same source row; the second
        // is then copied from the finished output instead of being read and resampled again.
        if (previous && sourceRow == previousRow) {
            std::memcpy(buffer, previous, rowBytes);
            continue;
        }
        const GQRect line{int16_t(x0), int16_t(sourceRow), int16_t(x1), int16_t(sourceRow + 1)};
        const int result = source_->ReadRect(row.get(), rowStride, &line, mask, flags);
        if (result != ImageOk)
            return result;
        read_->Resample(buffer, uint32_t(rect->left), uint32_t(rect->Width()), uint32_t(y), 1, stride, row.get(), x0,
                        sourceRow, rowStride, mask);
        // This points into the caller's buffer, where the finished row stays put, while row is
        // overwritten by the next read.
        previous = buffer;
        previousRow = sourceRow;
    }
    return ImageOk;
}

int GQXResizedImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (passThrough_)
        return source_->WriteRect(buffer, stride, rect, mask, flags, 0);
    if (chain_.IsBuilt())
        return chain_.Back()->WriteRect(buffer, stride, rect, mask, flags, 0);
    // Nothing writes through a real resize; the mapping of such a write is not defined.
    return ImageNoMemory;
}
