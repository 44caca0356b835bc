/*
 * Holds the shared behaviour of images: clipping of pixel requests, writes through the selection
 * mask, fills, palette ownership and the error latch. ReadRect and WriteRect take rectangles that
 * may reach past the image, cut them down in ClipRequest and pass what is left to ReadRaw and
 * WriteRaw, which pixel stores override and which otherwise forward to source_. Fills end in
 * WriteRect, so they can obey the mask too. Bilevel and Indexed colours are blended through a
 * temporary GQXModeChangedImage in gray or RGB. Selection calls are likewise forwarded to source_.
 */
#include "gqximage.h"

#include "colourkernels.h"
#include "gqpalette.h"
#include "gqxmodechangedimage.h"
#include "imagecopy.h"
#include "pixelbuffer.h"
#include "pixelrows.h"
#include "pixeltables.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr int FillTileSize = 64;

bool Inside(const GQRect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}
bool Overlaps(const GQRect& r, int width, int height)
{
    return !(r.left >= width || r.top >= height || r.right <= 0 || r.bottom <= 0);
}
GQRect MakeRect(int l, int t, int r, int b)
{
    return GQRect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}
} // namespace

// source_, background_ and a latched error are not taken from other.
GQXImage::GQXImage(const GQXImage& other)
    : mode_(other.mode_), width_(other.width_), height_(other.height_), resolution_(other.resolution_),
      channels_(other.channels_)
{
    palette_ = GQPalette::Duplicate(other.palette_);
}

GQXImage::~GQXImage() { DeletePalette(); }

GQXImage* GQXImage::Clone() const { return nullptr; }

int GQXImage::CopyFrom(GQXImage* source, GQXProgress* progress)
{
    int result = Create(source->Mode(), source->Width(), source->Height(), source->Palette());
    if (result != ImageOk)
        return result;
    resolution_ = source->Resolution();
    // Planes that either side lacks are left out, so a mask plane in the source is skipped when
    // this store has none.
    result = CopyImage(this, source, source->ChannelFlags() & channels_, 0, progress, 1);
    if (result != ImageOk)
        Release();
    return result;
}

int GQXImage::Create(ColourMode, int16_t, int16_t, const GQPalette*) { return SetLastError(ImageNoMemory); }

void GQXImage::Release() {}

int GQXImage::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    return ReadClipped(buffer, stride, rect, mask, flags);
}

// The part of a request that lies in the image: the rectangle clipped, the
// buffer moved to its first pixel. packedShift > 0 when packed rows must be
// shifted by that many bits because the rectangle started left of the image.
struct GQXImage::Clip {
    GQRect rect;
    uint8_t* buffer;
    int packedShift = 0;
};

GQXImage::Clip GQXImage::ClipRequest(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const
{
    Clip c{rect, buffer};
    const int skipLeft = rect.left < 0 ? -rect.left : 0;
    if (c.rect.top < 0) {
        // With top at -2 the first two rows of the buffer lie above the image and are stepped
        // over.
        c.buffer += -c.rect.top * stride;
        c.rect.top = 0;
    }
    c.rect.left = std::max<int16_t>(c.rect.left, 0);
    c.rect.right = std::min(c.rect.right, width_);
    c.rect.bottom = std::min(c.rect.bottom, height_);
    // Left at -3 moves an RGB buffer on by 9 bytes. In packed rows -16 is 2 whole bytes, but -3
    // falls inside a byte, so the buffer stays and packedShift becomes 3.
    if (!PacksRows())
        c.buffer += skipLeft * ChannelCount(mask);
    else if (skipLeft % 8 == 0)
        c.buffer += skipLeft / 8;
    else
        c.packedShift = skipLeft;
    return c;
}

int GQXImage::ReadClipped(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (Inside(*rect, width_, height_))
        return ReadRaw(buffer, stride, rect, mask, flags);
    // The whole buffer is filled first and the part inside the image is then read over it. The
    // fill covers full strides, so the buffer must hold the full stride of its last row too.
    if (rect->bottom > rect->top)
        std::memset(buffer, mask == ChannelMaskPlane ? 0 : GetBackground(), size_t(rect->bottom - rect->top) * stride);
    if (!Overlaps(*rect, width_, height_))
        return ImageOk;
    Clip c = ClipRequest(buffer, stride, *rect, mask);
    if (!c.packedShift)
        return ReadRaw(c.buffer, stride, &c.rect, mask, flags);
    return MoveShifted(c, stride, mask, flags, false);
}

// Packed rows that start inside a byte of the caller's rows move through an
// aligned copy and are shifted into place.
int GQXImage::MoveShifted(const Clip& c, int32_t stride, ChannelMask mask, uint32_t flags, bool write)
{
    const int rowBytes = RequestRowBytes(c.rect.Width(), mask);
    PixelBuffer temp = AllocatePixels(size_t(rowBytes) * c.rect.Height());
    if (!temp)
        return ImageNoMemory;
    // A request from -3 to 13 has 13 pixels in the image: bits 3 to 15 of each caller row, held in
    // temp as bits 0 to 12 of 2 bytes.
    const int first = c.packedShift, last = c.packedShift + c.rect.Width();
    if (write)
        for (int y = 0; y < c.rect.Height(); ++y)
            CopyBitsOut(temp.get() + y * rowBytes, c.buffer + y * stride, first, last);
    int result = write ? WriteRaw(temp.get(), rowBytes, &c.rect, mask, flags)
                       : ReadRaw(temp.get(), rowBytes, &c.rect, mask, flags);
    // After a failed read the caller's rows keep the background.
    if (result == ImageOk && !write)
        for (int y = 0; y < c.rect.Height(); ++y)
            CopyBitsIn(c.buffer + y * stride, first, last, temp.get() + y * rowBytes);
    return result;
}

int GQXImage::WriteClipped(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (Inside(*rect, width_, height_))
        return WriteRaw(buffer, stride, rect, mask, flags);
    if (!Overlaps(*rect, width_, height_))
        return ImageOk;
    Clip c = ClipRequest(buffer, stride, *rect, mask);
    if (!c.packedShift)
        return WriteRaw(c.buffer, stride, &c.rect, mask, flags);
    return MoveShifted(c, stride, mask, flags, true);
}

int32_t GQXImage::RequestRowBytes(int width, ChannelMask mask) const
{
    // The mask plane of a Bilevel image is packed as well, so mask plays no part there.
    return PacksRows() ? (width + 7) / 8 : width * ChannelCount(mask);
}

int GQXImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    return source_ ? source_->ReadRaw(buffer, stride, rect, mask, flags) : ImageNoMemory;
}

int GQXImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    return source_ ? source_->WriteRaw(buffer, stride, rect, mask, flags) : ImageNoMemory;
}

int GQXImage::WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags,
                        int32_t useMask)
{
    // Blending needs a request for it, an active selection and a mask plane; if one is lacking,
    // the pixels are written as they are.
    if (!useMask || !IsSelectionActive() || !HasMaskPlane())
        return WriteClipped(buffer, stride, rect, mask, flags);
    return WriteBlended(buffer, stride, rect, mask, flags);
}

int GQXImage::WriteBlended(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    const int w = rect->Width();
    const int h = rect->Height();
    // A negative size would wrap round in the size_t products below.
    if (w <= 0 || h <= 0)
        return ImageOk;
    if (mode_ == ModeBilevel) {
        // Blend in gray: unpack the caller's bits to 0/255 bytes.
        GQXModeChangedImage gray;
        int result = gray.Attach(this, ModeGray, nullptr, DitherThreshold);
        if (result != ImageOk)
            return result;
        const int grayStride = (w + 3) & ~3;
        PixelBuffer temp = AllocatePixels(size_t(grayStride) * h);
        if (!temp)
            return ImageNoMemory;
        UnpackBilevelRows(RowSpan{buffer, temp.get(), h, w, stride, grayStride, 1, 1});
        // Passing 1 leaves the blending to the gray view.
        return gray.WriteRect(temp.get(), grayStride, rect, mask, flags, 1);
    }
    // Indices cannot be averaged: halfway between 10 and 20 is entry 15, which may be any colour.
    // Writes to the mask plane alone go on to the byte blend below.
    if (mode_ == ModeIndexed && mask == ColourChannels()) {
        // Blend in RGB: indices become their palette colours.
        GQXModeChangedImage rgb;
        int result = rgb.Attach(this, ModeRGB, nullptr, DitherThreshold);
        if (result != ImageOk)
            return result;
        const int rgbStride = (3 * w + 3) & ~3;
        PixelBuffer temp = AllocatePixels(size_t(rgbStride) * h);
        if (!temp)
            return ImageNoMemory;
        ConvertRowsIndexedToRGB(RowSpan{buffer, temp.get(), h, w, stride, rgbStride, 1, 3}, *palette_);
        return rgb.WriteRect(temp.get(), rgbStride, rect, ChannelsRGB, flags, 1);
    }
    // One allocation holds the old pixels in the caller's stride and behind them the mask, one
    // byte a pixel: 100 by 10 RGB pixels at stride 300 take 3000 + 1000 bytes.
    PixelBuffer temp = AllocatePixels(size_t(stride) * h + size_t(w) * h);
    if (!temp)
        return ImageNoMemory;
    uint8_t* old = temp.get();
    uint8_t* maskRows = old + size_t(stride) * h;
    int result = ReadRect(old, stride, rect, mask, flags);
    if (result == ImageOk)
        result = ReadRect(maskRows, w, rect, ChannelMaskPlane, flags);
    if (result != ImageOk)
        return result;
    for (int y = 0; y < h; ++y)
        BlendRowByMask(old + y * stride, buffer + y * stride, maskRows + y * w, w, mask, true);
    // This is WriteClipped and not WriteRect, which would apply the mask a second time.
    return WriteClipped(old, stride, rect, mask, flags);
}

int GQXImage::FillByTile(const uint8_t* pixel, int bytesPerPixel, const GQRect* rect, ChannelMask mask,
                         int32_t useMask)
{
    const int tileStride = FillTileSize * bytesPerPixel;
    PixelBuffer tile = AllocatePixels(size_t(tileStride) * FillTileSize);
    if (!tile)
        return ImageNoMemory;
    // The tile is filled once and reused for each block, so WriteRect must hand it back unchanged,
    // even if it reorders the buffer on the way.
    for (int i = 0; i < FillTileSize * FillTileSize; ++i)
        std::memcpy(tile.get() + i * bytesPerPixel, pixel, bytesPerPixel);
    for (int top = rect->top; top < rect->bottom; top += FillTileSize) {
        for (int left = rect->left; left < rect->right; left += FillTileSize) {
            // Blocks at the right and bottom edges are cut short: a width of 100 gives 64 and 36.
            // They use the left and top part of the tile.
            GQRect block = MakeRect(left, top, std::min<int>(left + FillTileSize, rect->right),
                                    std::min<int>(top + FillTileSize, rect->bottom));
            int result = WriteRect(tile.get(), tileStride, &block, mask, 1, useMask);
            if (result != ImageOk)
                return result;
        }
    }
    return ImageOk;
}

int GQXImage::FillRectValue(uint32_t value, const GQRect* rect, ChannelMask mask, int32_t useMask)
{
    if (mode_ == ModeBilevel) {
        GQXModeChangedImage gray;
        int result = gray.Attach(this, ModeGray, nullptr, DitherThreshold);
        return result != ImageOk ? result : gray.FillRectValue(value, rect, mask, useMask);
    }
    // value is a palette index here, turned into its colour so that a masked fill can blend.
    if (mode_ == ModeIndexed && mask == ColourChannels() && palette_) {
        const GQColour& c = palette_->Entry(value & 0xFF);
        const uint8_t colour[3] = {c.red, c.green, c.blue};
        GQXModeChangedImage rgb;
        int result = rgb.Attach(this, ModeRGB, nullptr, DitherThreshold);
        return result != ImageOk ? result : rgb.FillRectColor(colour, rect, rgb.ColourChannels(), useMask);
    }
    const int n = ChannelCount(mask);
    if (n <= 0)
        return ImageOk;
    uint8_t pixel[16];
    // The low byte is repeated for each channel: 0x180 fills with 0x80.
    std::memset(pixel, int(value & 0xFF), sizeof pixel);
    // mask may have up to 32 bits set, but pixel holds 16 bytes.
    return FillByTile(pixel, std::min(n, 16), rect, mask, useMask);
}

int GQXImage::FillRectColor(const uint8_t* colour, const GQRect* rect, ChannelMask mask, int32_t useMask)
{
    const int n = ChannelCount(mask);
    if (n == 1) {
        uint8_t index = colour[0];
        // colour holds red, green and blue here even though the mask names a single channel.
        if (mode_ == ModeIndexed && mask == ColourChannels() && palette_) {
            // Without an inverse map the nearest index is unknown: report it.
            if (!palette_->InverseMap() && !palette_->BuildInverseMap())
                return ImageNoMemory;
            index = palette_->InverseMap()[InverseMapCell(colour[0], colour[1], colour[2])];
        }
        return FillRectValue(index, rect, mask, useMask);
    }
    if (n == 3)
        return FillByTile(colour, 3, rect, mask, useMask);
    return ImageOk;
}

// Gives at least 8 pixels with a source and 128 without one.
int16_t GQXImage::GetTileWidth() { return source_ ? std::max<int16_t>(8, source_->GetTileWidth()) : 128; }

int16_t GQXImage::GetTileHeight() { return source_ ? std::max<int16_t>(8, source_->GetTileHeight()) : 128; }

void GQXImage::SetBackground(uint8_t value) { background_ = value; }

uint8_t GQXImage::GetBackground() { return background_; }

void GQXImage::GetSelectionBounds(GQRect* out)
{
    // Without a source the whole image counts as the selection bounds, while the setters below do
    // nothing.
    if (source_)
        source_->GetSelectionBounds(out);
    else
        *out = Bounds();
}

void GQXImage::SetSelectionBounds(const GQRect* bounds)
{
    if (source_)
        source_->SetSelectionBounds(bounds);
}

bool GQXImage::IsSelectionBoundsSet() { return source_ && source_->IsSelectionBoundsSet(); }

void GQXImage::SetSelectionBoundsSet(bool set)
{
    if (source_)
        source_->SetSelectionBoundsSet(set);
}

bool GQXImage::IsSelectionActive() { return source_ && source_->IsSelectionActive(); }

void GQXImage::SetSelectionActive(bool active)
{
    if (source_)
        source_->SetSelectionActive(active);
}

uint32_t GQXImage::GetSelectionTag() { return source_ ? source_->GetSelectionTag() : 0; }

void GQXImage::SetSelectionTag(uint32_t tag)
{
    if (source_)
        source_->SetSelectionTag(tag);
}

bool GQXImage::IsPointSelected(const GQPoint* point) { return source_ && source_->IsPointSelected(point); }

void GQXImage::ComputeMaskBounds(GQRect* out)
{
    *out = Bounds();
    GQXImage* image = this;
    GQXModeChangedImage gray;
    if (mode_ == ModeBilevel) {
        // out already holds the whole image, which is what a failure here or in allocating the row
        // reports.
        if (gray.Attach(this, ModeGray, nullptr, DitherThreshold) != ImageOk)
            return;
        image = &gray;
    }
    const int w = width_;
    const int h = height_;
    // At width 0 firstSet returns 0, which equals w, so each row counts as empty.
    PixelBuffer row = AllocatePixels(w > 0 ? w : 1);
    if (!row)
        return;
    auto readRow = [&](int y) {
        GQRect r = MakeRect(0, y, w, y + 1);
        return image->ReadRect(row.get(), w, &r, ChannelMaskPlane, 1) == ImageOk;
    };
    auto firstSet = [&]() {
        const uint8_t* p = std::find_if(row.get(), row.get() + w, [](uint8_t b) { return b != 0; });
        return int(p - row.get());
    };
    int top = 0;
    // Trims empty rows from the top; a row that cannot be read counts as empty.
    while (top < h && (!readRow(top) || firstSet() == w))
        ++top;
    int bottom = h;
    while (bottom > top && (!readRow(bottom - 1) || firstSet() == w))
        --bottom;
    int leftmost = w;
    int rightmost = 0;
    // With pixels set at (10, 5) and (20, 7), top is 5 and bottom 8; row 6 is passed over and the
    // result is 10, 5, 21, 8.
    for (int y = top; y < bottom; ++y) {
        if (!readRow(y))
            continue;
        int x = firstSet();
        if (x == w)
            continue;
        leftmost = std::min(leftmost, x);
        int last = w - 1;
        while (last > 0 && row.get()[last] == 0)
            --last;
        rightmost = std::max(rightmost, last);
    }
    // An empty mask gives (width, 0, 1, height), as callers expect.
    if (top >= bottom) {
        *out = MakeRect(w, 0, 1, h);
        return;
    }
    *out = MakeRect(leftmost, top, rightmost + 1, bottom);
}

void GQXImage::CopyAttributes(const GQXImage* other)
{
    width_ = other->width_;
    height_ = other->height_;
    mode_ = other->mode_;
    resolution_ = other->resolution_;
    channels_ = other->channels_;
    // If other has no palette, the one held here stays.
    if (other->palette_)
        SetPaletteCopy(other->palette_);
}

void GQXImage::FillPixelRun(uint8_t* buffer, int16_t count, ChannelMask mask, const uint8_t*)
{
    // count is in pixels here and in bytes in FillByteRun; a negative one fills nothing.
    std::memset(buffer, mask == ChannelMaskPlane ? 0 : 255, size_t(std::max<int>(count, 0)) * ChannelCount(mask));
}

void GQXImage::FillByteRun(uint8_t* buffer, int32_t count, ChannelMask mask, const uint8_t*)
{
    std::memset(buffer, mask == ChannelMaskPlane ? 0 : 255, size_t(std::max(count, 0)));
}

int GQXImage::SetLastError(int32_t code)
{
    lastError_ = code;
    // The fixed return value lets callers latch and return in one statement; the code itself waits
    // for TakeLastError.
    return ImageErrorLatched;
}

int32_t GQXImage::TakeLastError()
{
    int32_t code = lastError_;
    lastError_ = 0;
    return code;
}

void GQXImage::FitRect(GQRect* rect, int16_t mode)
{
    const int rw = rect->Width();
    const int rh = rect->Height();
    const int W = width_;
    const int H = height_;
    if (mode == 0) {
        FitSizeInRect(rect, W, H);
        return;
    }
    if (mode != 1 || rw <= 0 || rh <= 0 || W <= 0 || H <= 0)
        return;
    // Grows rect about its centre until it has the image's proportions and still covers its old
    // area. An image of 200 by 100 and a rect of 0, 0, 100, 100 compare as 1 <= 2, so newWidth is
    // 200 and rect runs from -50 to 150.
    if (double(H) / rh <= double(W) / rw) {
        int newWidth = rh * W / H;
        rect->left = int16_t(rect->left - (newWidth - rw) / 2);
        rect->right = int16_t(rect->left + newWidth);
    } else {
        int newHeight = rw * H / W;
        rect->top = int16_t(rect->top - (newHeight - rh) / 2);
        rect->bottom = int16_t(rect->top + newHeight);
    }
}

bool GQXImage::SetPaletteCopy(const GQPalette* palette)
{
    // The old palette is freed before the copy is made, so palette must not be this image's own
    // palette_.
    DeletePalette();
    if (!palette)
        return true;
    palette_ = GQPalette::Duplicate(palette);
    return palette_ != nullptr;
}

int GQXImage::TransferMissingPlanes(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                    bool write)
{
    // -1 tells the store that it has the planes and must do the transfer itself.
    if (!(mask & ~channels_))
        return -1;
    // A request that mixes in a missing plane is refused, such as 0x87 on an image with channels
    // 7. The mask plane alone reads as unselected, and writes to it are dropped.
    if (mask != ChannelMaskPlane)
        return ImageBadArgument;
    if (!write)
        for (int y = rect->top; y < rect->bottom; ++y, buffer += stride)
            std::memset(buffer, 0, RequestRowBytes(rect->Width(), mask));
    return ImageOk;
}

void GQXImage::DeletePalette()
{
    delete palette_;
    // Null lets SetPaletteCopy and the destructor call this again without a double delete.
    palette_ = nullptr;
}
