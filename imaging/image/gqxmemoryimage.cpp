/*
 * Keeps an image's pixels in one platform block that is locked only while bytes move. Create sizes
 * the block from the mode and leaves it unfilled except for Bilevel; ReadRaw and WriteRaw both go
 * through Transfer, which decides whether rows still owed their background must be filled first.
 * unwritten_ ties these together: Create sets it to 0, whole-row writes move it down, and
 * PayBackground and Release set it to the height, meaning nothing is owed.
 */
#include "gqxmemoryimage.h"

#include "gqpalette.h"
#include "pixelrows.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Bytes of one row and the channel flags of each mode.
void RowLayout(ColourMode mode, int width, int32_t* rowBytes, ChannelMask* channels)
{
    switch (mode) {
    case ModeBilevel:
        *rowBytes = (width + 7) / 8;
        *channels = ChannelsGray;
        break;
    case ModeRGB:
    case ModeBGR:
        *rowBytes = width * 3;
        *channels = ChannelsRGB;
        break;
    case ModeCMYK:
        *rowBytes = width * 4;
        *channels = ChannelsCMYK;
        break;
    default:
        *rowBytes = width;
        *channels = ChannelsGray;
        break;
    }
}
} // namespace

// The comma expression fills the owed rows of the original before its block is duplicated, so the
// copy starts with nothing owed and unwritten_ at its height. Without that, the copy would take
// unset bytes for pixels.
GQXMemoryImage::GQXMemoryImage(const GQXMemoryImage& other)
    : GQXImage(other), block_((other.PayBackground(), platform::BlockDuplicate(other.block_))),
      rowBytes_(block_ ? other.rowBytes_ : 0), unwritten_(Height())
{
}

GQXMemoryImage::~GQXMemoryImage() { Release(); }

GQXImage* GQXMemoryImage::Clone() const { return CloneStore(*this); }

int GQXMemoryImage::Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette)
{
    Release();
    if (!IsValidColourMode(mode) || width < 0 || height < 0)
        return ImageBadArgument;
    RowLayout(mode, width, &rowBytes_, &channels_);
    mode_ = mode;
    width_ = width;
    height_ = height;
    // Widened before multiplying: CMYK at 32767 x 32767 takes 131068 * 32767 = 4294705156 bytes,
    // more than a 32-bit int holds.
    block_ = platform::BlockAlloc(std::size_t(rowBytes_) * height);
    if (!block_) {
        Release();
        return ImageNoMemory;
    }
    unwritten_ = 0;
    owedBackground_ = GetBackground();
    // Packed rows are filled at once: a write covering a row's pixels may
    // leave the padding bits of its last byte.
    if (mode == ModeBilevel)
        PayBackground();
    if (mode == ModeIndexed && (!palette || !SetPaletteCopy(palette))) {
        Release();
        return palette ? ImageNoMemory : ImageBadArgument;
    }
    return ImageOk;
}

void GQXMemoryImage::Release()
{
    platform::BlockFree(block_);
    block_ = nullptr;
    unwritten_ = Height();
    DeletePalette();
}

void GQXMemoryImage::PayBackground() const
{
    if (!block_ || unwritten_ >= Height())
        return;
    auto* pixels = static_cast<uint8_t*>(platform::BlockLock(block_));
    std::memset(pixels + std::size_t(unwritten_) * rowBytes_, owedBackground_,
                std::size_t(Height() - unwritten_) * rowBytes_);
    platform::BlockUnlock(block_);
    unwritten_ = Height();
}

int GQXMemoryImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    return Transfer(buffer, stride, rect, mask, false);
}

int GQXMemoryImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    return Transfer(buffer, stride, rect, mask, true);
}

int GQXMemoryImage::Transfer(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write)
{
    if (mask == 0)
        mask = channels_;
    int missing = TransferMissingPlanes(buffer, stride, rect, mask, write);
    if (missing >= 0)
        return missing;
    // A write of whole rows (every pixel, every channel) that starts at or
    // above the first unwritten row moves that row down; anything else is
    // owed the background first.
    const bool coversRows = write && rect->left == 0 && rect->right == Width() && (mask & channels_) == channels_ &&
                            rect->top <= unwritten_;
    // With unwritten_ at 128, a full-width write of rows 128 to 255 moves it to 256. One starting
    // at row 200 would leave rows 128 to 199 unfilled behind it, so the background is paid first.
    if (!coversRows)
        PayBackground();
    auto* pixels = static_cast<uint8_t*>(platform::BlockLock(block_));
    if (!pixels)
        return SetLastError(ImageNoMemory);
    // Moved only once the lock has succeeded, and never back up: rewriting rows above unwritten_
    // leaves it alone.
    if (coversRows && rect->bottom > unwritten_)
        unwritten_ = std::min(rect->bottom, Height());
    const int n = ChannelCount(mask);
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride)
        TransferRowRun(pixels + std::size_t(y) * rowBytes_, buffer, rect->left, rect->right, n, PacksRows(), write);
    platform::BlockUnlock(block_);
    return ImageOk;
}
