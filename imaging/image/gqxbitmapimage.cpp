/*
 * Stores an image as a device-independent bitmap in one lockable memory block and moves pixels in
 * and out of it. Create lays out a new block, AttachDib checks and adopts one made elsewhere, and
 * LoadResource copies a resource and passes it to AttachDib. ReadRaw and WriteRaw share Transfer,
 * which locks the block for the call and maps top-down requests onto the stored bottom-up rows.
 * The block is owned until Release frees it or DetachDib gives it away; the offsets and the stride
 * describe that block and change with it.
 */
#include "gqxbitmapimage.h"

#include "platform/resourcetables/bitmapresources.h"

#include "gqpalette.h"
#include "pixelrows.h"
#include "pixeltables.h"

#include "platform/system/littleendian.h"

#include <cstring>
#include <new>
#include <set>

namespace {
constexpr uint32_t HeaderSize = 40;
constexpr int32_t PixelsPerMetre75Dpi = 2952;

using platform::GetLe16;
using platform::GetLe32;
using platform::PutLe16;
using platform::PutLe32;

// Rounds a row up to whole bytes, then to a multiple of 4: 5 pixels of 24 bits take 15 bytes,
// stored as 16.
int32_t DibRowStride(int bitCount, int width) { return ((bitCount * width + 7) / 8 + 3) & ~3; }

struct DibLayout {
    int bitCount;
    int colours;
    ChannelMask channels;
};
// Indexed without a palette gets 0 colours and an unknown mode gets the default; Create refuses
// both before it uses the layout.
DibLayout LayoutFor(ColourMode mode, const GQPalette* palette)
{
    switch (mode) {
    case ModeBilevel: return {1, 2, ChannelsGray};
    case ModeIndexed: return {8, palette ? palette->Count() : 0, ChannelsGray};
    case ModeRGB:
    case ModeBGR:
    case ModeYCC: return {24, 0, ChannelsRGB};
    case ModeCMYK: return {32, 0, ChannelsCMYK};
    default: return {8, 256, ChannelsGray};
    }
}

// Blocks this program detached from CMYK images: only those come back as
// CMYK; any other 32-bit DIB is B, G, R and a spare byte.
std::set<platform::BlockHandle>& OwnCmykBlocks()
{
    static std::set<platform::BlockHandle> blocks;
    return blocks;
}

// Holds the lock for a scope, so early returns unlock too. data is null when locking failed, and
// then nothing is unlocked.
struct Locked {
    explicit Locked(platform::BlockHandle b) : block(b), data(static_cast<uint8_t*>(platform::BlockLock(b))) {}
    ~Locked()
    {
        if (data)
            platform::BlockUnlock(block);
    }
    platform::BlockHandle block;
    uint8_t* data;
};
} // namespace

GQXBitmapImage::GQXBitmapImage(const GQXBitmapImage& other)
    : GQXImage(other), block_(platform::BlockDuplicate(other.block_)), tableOffset_(other.tableOffset_),
      bitsOffset_(other.bitsOffset_), stride_(other.stride_), spareByte_(other.spareByte_)
{
}

// The base destructor can no longer reach this class's Release, so the block is freed here.
GQXBitmapImage::~GQXBitmapImage() { Release(); }

GQXImage* GQXBitmapImage::Clone() const { return CloneStore(*this); }

void GQXBitmapImage::Release()
{
    platform::BlockFree(block_);
    block_ = nullptr;
    tableOffset_ = bitsOffset_ = 0;
    stride_ = 0;
    spareByte_ = false;
}

int GQXBitmapImage::Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette)
{
    // The old block goes before the arguments are checked, so a refused Create leaves no pixels.
    Release();
    const DibLayout layout = LayoutFor(mode, palette);
    if (!IsValidColourMode(mode) || width < 0 || height < 0 || layout.colours > 256 ||
        (mode == ModeIndexed && !palette))
        return ImageBadArgument;
    const int32_t stride = DibRowStride(layout.bitCount, width);
    // A Gray image of 10 by 4 has rows of 12 bytes starting at 40 + 4 * 256 = 1064, which makes
    // 1112 bytes in all.
    const uint32_t bitsOffset = HeaderSize + 4 * layout.colours;
    block_ = platform::BlockAlloc(bitsOffset + std::size_t(stride) * height, true);
    if (!block_)
        return ImageNoMemory;
    {
        Locked dib(block_);
        uint8_t* h = dib.data;
        PutLe32(h + 0, HeaderSize);
        PutLe32(h + 4, uint32_t(width));
        PutLe32(h + 8, uint32_t(height));
        PutLe16(h + 12, 1);
        PutLe16(h + 14, uint16_t(layout.bitCount));
        PutLe32(h + 16, 0); // uncompressed
        PutLe32(h + 20, uint32_t(stride) * height);
        PutLe32(h + 24, PixelsPerMetre75Dpi);
        PutLe32(h + 28, PixelsPerMetre75Dpi);
        PutLe32(h + 32, uint32_t(layout.colours));
        PutLe32(h + 36, 0);
        uint8_t* table = h + HeaderSize;
        for (int i = 0; i < layout.colours; ++i) {
            uint8_t r = 0, g = 0, b = 0;
            if (mode == ModeIndexed) {
                const GQColour& c = palette->Entry(i);
                r = c.red, g = c.green, b = c.blue;
            } else if (mode == ModeGray) {
                // This identity ramp is what AttachDib recognises as ModeGray.
                r = g = b = uint8_t(i);
            } else if (i == 1) {
                r = g = b = 255; // black, then white
            }
            table[4 * i] = b;
            table[4 * i + 1] = g;
            table[4 * i + 2] = r;
        }
        std::memset(h + bitsOffset, 255, std::size_t(stride) * height);
    }
    if (mode == ModeIndexed && !SetPaletteCopy(palette)) {
        Release();
        return ImageNoMemory;
    }
    mode_ = mode;
    width_ = width;
    height_ = height;
    resolution_ = 75;
    channels_ = layout.channels;
    tableOffset_ = HeaderSize;
    bitsOffset_ = bitsOffset;
    stride_ = stride;
    return ImageOk;
}

int GQXBitmapImage::Refuse(platform::BlockHandle dib)
{
    // Ends the lock taken in AttachDib but does not free the block, which stays the caller's.
    platform::BlockUnlock(dib);
    return SetLastError(ImageBadArgument);
}

int GQXBitmapImage::AttachDib(platform::BlockHandle dib)
{
    const std::size_t size = platform::BlockSize(dib);
    auto* h = static_cast<uint8_t*>(platform::BlockLock(dib));
    if (!h)
        return SetLastError(ImageBadArgument);
    // Nothing of the header is trusted until it is known to fit the block.
    if (size < HeaderSize)
        return Refuse(dib);
    const uint32_t headerSize = GetLe32(h);
    const int32_t width = int32_t(GetLe32(h + 4));
    const int32_t height = int32_t(GetLe32(h + 8));
    const int bitCount = GetLe16(h + 14);
    const uint32_t compression = GetLe32(h + 16);
    const int32_t pixelsPerMetre = int32_t(GetLe32(h + 24));
    uint32_t colours = GetLe32(h + 32);
    // Rows stored top-down have a negative height and are refused here. The upper limits keep both
    // sizes within the int16_t members.
    if (headerSize < HeaderSize || headerSize > size || compression != 0 || width <= 0 || width > INT16_MAX ||
        height <= 0 || height > INT16_MAX)
        return Refuse(dib);
    ColourMode mode;
    ChannelMask channels;
    switch (bitCount) {
    case 1:
        if (colours == 0)
            colours = 2;
        if (colours > 2)
            return Refuse(dib);
        mode = ModeBilevel;
        channels = ChannelsGray;
        break;
    case 8:
        if (colours == 0)
            colours = 256;
        if (colours > 256)
            return Refuse(dib);
        mode = ModeIndexed;
        channels = ChannelsGray;
        break;
    case 24:
        mode = ModeRGB;
        channels = ChannelsRGB;
        break;
    case 32:
        // The handle is looked up before it is erased below; the header alone cannot tell CMYK
        // from B, G, R and a spare byte.
        mode = OwnCmykBlocks().count(dib) ? ModeCMYK : ModeRGB;
        channels = mode == ModeCMYK ? ChannelsCMYK : ChannelsRGB;
        break;
    default:
        return Refuse(dib);
    }
    // A table of biClrUsed entries precedes the rows at every bit count.
    if (colours > 256)
        return Refuse(dib);
    const int32_t stride = DibRowStride(bitCount, width);
    const uint64_t bitsOffset = uint64_t(headerSize) + 4 * uint64_t(colours);
    // Summed in 64 bits: 32767 by 32767 pixels of 32 bits need 4294705156 bytes for the rows, more
    // than an int32_t holds.
    if (bitsOffset + uint64_t(stride) * height > size)
        return Refuse(dib);
    const uint8_t* table = h + headerSize;
    GQPalette* palette = nullptr;
    if (mode == ModeIndexed) {
        // The fourth byte of an entry is not compared. A table with fewer than 256 entries stays
        // Indexed even if it is gray.
        bool grayRamp = colours == 256;
        for (uint32_t i = 0; grayRamp && i < 256; ++i)
            grayRamp = table[4 * i] == i && table[4 * i + 1] == i && table[4 * i + 2] == i;
        if (grayRamp) {
            mode = ModeGray;
        } else {
            palette = GQPalette::Make(int(colours));
            if (!palette) {
                platform::BlockUnlock(dib);
                return ImageNoMemory;
            }
            for (uint32_t i = 0; i < colours; ++i)
                palette->SetEntry(int(i), table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        }
        // A count of 0 was taken as 256, and the header now says so itself.
        PutLe32(h + 32, colours);
    }
    platform::BlockUnlock(dib);
    // The steps that can fail are done, so a refused block leaves the current pixels and palette
    // as they were.
    Release();
    DeletePalette();
    palette_ = palette;
    // A leftover entry would make a later 32-bit block with the same handle value read as CMYK.
    OwnCmykBlocks().erase(dib);
    block_ = dib;
    mode_ = mode;
    channels_ = channels;
    width_ = int16_t(width);
    height_ = int16_t(height);
    // One inch is 0.0254 m and the division truncates: 2952 gives 749808 / 10000 = 74. The product
    // is 64-bit because a large header value would overflow 32 bits.
    resolution_ = pixelsPerMetre > 0 ? uint16_t(int64_t(pixelsPerMetre) * 254 / 10000) : 75;
    tableOffset_ = headerSize;
    bitsOffset_ = uint32_t(bitsOffset);
    stride_ = stride;
    spareByte_ = bitCount == 32 && mode == ModeRGB;
    return ImageOk;
}

int GQXBitmapImage::LoadResource(const platform::BitmapTable* table, unsigned id)
{
    if (!table)
        table = platform::CurrentBitmapTable();
    const platform::BitmapResource* resource = table ? table->Find(id) : nullptr;
    if (!resource)
        return SetLastError(ImageBadArgument);
    // AttachDib takes the block over and may write to its header, so the resource is copied first.
    platform::BlockHandle block = platform::BlockAlloc(resource->size);
    if (!block)
        return SetLastError(ImageBadArgument);
    std::memcpy(platform::BlockLock(block), resource->bytes, resource->size);
    platform::BlockUnlock(block);
    int result = AttachDib(block);
    if (result != ImageOk)
        platform::BlockFree(block);
    return result;
}

uint8_t* GQXBitmapImage::LockBits(uint8_t** header)
{
    auto* h = static_cast<uint8_t*>(platform::BlockLock(block_));
    if (!h)
        return nullptr;
    if (header)
        *header = h;
    // This is the bottom row of the picture; row y starts (height_ - 1 - y) * stride_ bytes
    // further on.
    return h + bitsOffset_;
}

void GQXBitmapImage::UnlockBits() { platform::BlockUnlock(block_); }

platform::BlockHandle GQXBitmapImage::DetachDib()
{
    platform::BlockHandle dib = block_;
    // Remembered so that AttachDib reads the block as CMYK if it comes back.
    if (dib && mode_ == ModeCMYK)
        OwnCmykBlocks().insert(dib);
    // Cleared first so that Release resets the layout without freeing the block handed out.
    block_ = nullptr;
    Release();
    return dib;
}

int GQXBitmapImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    return Transfer(buffer, stride, rect, mask, false);
}

int GQXBitmapImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    return Transfer(buffer, stride, rect, mask, true);
}

int GQXBitmapImage::Transfer(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write)
{
    if (mask == 0)
        mask = channels_;
    int missing = TransferMissingPlanes(buffer, stride, rect, mask, write);
    // A result of 0 or more settles the request; -1 means the block has the planes.
    if (missing >= 0)
        return missing;
    Locked dib(block_);
    if (!dib.data)
        return SetLastError(ImageNoMemory);
    const int n = ChannelCount(mask);
    const int w = rect->Width();
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride) {
        uint8_t* row = dib.data + bitsOffset_ + std::size_t(height_ - 1 - y) * stride_;
        if (spareByte_) {
            uint8_t* p = row + 4 * rect->left;
            for (int x = 0; x < w; ++x, p += 4) {
                uint8_t* q = buffer + 3 * x;
                // The spare byte p[3] keeps its value.
                if (write)
                    p[0] = q[2], p[1] = q[1], p[2] = q[0];
                else
                    q[0] = p[2], q[1] = p[1], q[2] = p[0];
            }
        } else {
            TransferRowRun(row, buffer, rect->left, rect->right, n, PacksRows(), write);
            // On a write the swap is made in the stored row, so the caller's buffer stays as it
            // was.
            if (mode_ == ModeRGB)
                SwapRedBlue(write ? row + n * rect->left : buffer, w, mask);
        }
    }
    return ImageOk;
}
