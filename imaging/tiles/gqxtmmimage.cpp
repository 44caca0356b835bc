#include "gqxtmmimage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "pixelrows.h"
#include "pixeltables.h"
#include "tmmglue.h"
#include "tmmimages.h"

#include "platform/system/memory.h"

namespace {

struct FreeBlock {
    void operator()(uint8_t* p) const { platform::Release(p); }
};
using WorkRow = std::unique_ptr<uint8_t, FreeBlock>;

WorkRow AllocateRow(std::size_t bytes) { return WorkRow(static_cast<uint8_t*>(platform::Allocate(bytes))); }

// The manager's format and bits per sample for a colour mode.
uint8_t TmmFormat(ColourMode mode)
{
    switch (mode) {
    case ModeRGB: return 0x87;
    case ModeCMYK: return 0x8F;
    default: return 0x81;
    }
}

// The handle of one channel: its colour byte, or 4 + the index of its plane bit.
int ChannelHandleOffset(ChannelMask mask)
{
    int colour = int(mask & 0x0F);
    return colour ? std::countr_zero(unsigned(colour)) : 4 + std::countr_zero(unsigned(mask & 0xF0) >> 4);
}

bool IsSingleChannel(ChannelMask mask) { return std::popcount(mask & 0xFFFF) == 1; }

// A copy shares every tile; the links are cleared at once so that every copy is
// an independent image and a later copy of the same source never deletes it.
int16_t DuplicateHandle(int16_t source)
{
    if (!source)
        return 0;
    int16_t copy = TmmDuplicateImage(source);
    if (copy <= 0) {
        TmmImageResult(copy);
        return 0;
    }
    TmmSetChild(source, 0);
    TmmSetParent(copy, 0);
    return copy;
}

} // namespace

GQXTmmImage::GQXTmmImage(const GQXTmmImage& other) : GQXImage(other), handle_(DuplicateHandle(other.handle_))
{
    // Computing the source's bounds only fills its cache.
    auto& source = const_cast<GQXTmmImage&>(other);
    source.GetSelectionBounds(&bounds_);
    active_ = source.active_;
    tag_ = source.tag_;
    boundsSet_ = source.boundsSet_;
}

GQXTmmImage::~GQXTmmImage() { Release(); }

GQXImage* GQXTmmImage::Clone() const { return new (std::nothrow) GQXTmmImage(*this); }

int GQXTmmImage::CopyFrom(GQXImage* source, GQXProgress* progress)
{
    int result = GQXImage::CopyFrom(source, progress);
    if (result != ImageOk)
        return result;
    GQRect bounds;
    source->GetSelectionBounds(&bounds);
    SetSelectionBounds(&bounds);
    SetSelectionActive(source->IsSelectionActive());
    SetSelectionTag(source->GetSelectionTag());
    SetSelectionBoundsSet(source->IsSelectionBoundsSet());
    return ImageOk;
}

int GQXTmmImage::Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette)
{
    Release();
    if (!IsValidColourMode(mode) || width < 0 || height < 0)
        return ImageBadArgument;
    uint8_t format = TmmFormat(mode);
    int16_t handle = TmmCreateImage(height, width, 255, 0, mode == ModeBilevel ? 1 : 8, format);
    if (handle < 0)
        return TmmImageResult(handle);
    if (handle == 0)
        return ImageNoMemory;
    handle_ = handle;
    width_ = width;
    height_ = height;
    mode_ = mode;
    channels_ = format;
    if (mode == ModeIndexed && !SetPaletteCopy(palette)) {
        Release();
        return ImageNoMemory;
    }
    // A recreated image starts like a new one: a selection of the old picture
    // must not carry over to the new mask, which selects everything.
    bounds_ = Bounds();
    boundsSet_ = false;
    active_ = false;
    tag_ = 0;
    return ImageOk;
}

void GQXTmmImage::Release()
{
    if (handle_)
        TmmDeleteImage(handle_);
    handle_ = 0;
    width_ = height_ = 0;
    DeletePalette();
}

int16_t GQXTmmImage::GetTmmHandle() const { return handle_; }

int GQXTmmImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    const TmmReadsInPassing passing(flags & ReadInPassing);
    return MoveRaw(buffer, stride, rect, mask, false);
}

int GQXTmmImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    if (mask & ChannelMaskPlane)
        boundsSet_ = false;
    return MoveRaw(buffer, stride, rect, mask, true);
}

int GQXTmmImage::MoveRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write)
{
    const int width = rect->Width();
    const int rows = rect->Height();
    if ((mask & 0xFFFF) == 0 || width <= 0 || rows <= 0)
        return ImageOk;
    if (!IsSingleChannel(mask)) {
        // Whole pixels: exactly the colour channels, with or without the mask byte first.
        if ((mask != ColourChannels() && mask != (ColourChannels() | ChannelMaskPlane)) || mode_ == ModeBilevel)
            return TmmImageResult(kTmmChannelMismatch);
        if (int16_t r = TmmSelectImage(handle_); r < 0)
            return TmmImageResult(r);
        const int rowBytes = width * ChannelCount(mask);
        auto format = uint8_t(mask);
        if (stride == rowBytes) {  // packed like the manager's buffers: one walk for all rows
            return TmmImageResult(write ? TmmPutRect(buffer, rect->top, rect->left, rows, width, format)
                                        : TmmGetRect(buffer, rect->top, rect->left, rows, width, format));
        }
        for (int y = 0; y < rows; ++y, buffer += stride) {
            int16_t r = write ? TmmPutRect(buffer, rect->top + y, rect->left, 1, width, format)
                              : TmmGetRect(buffer, rect->top + y, rect->left, 1, width, format);
            if (r < 0)
                return TmmImageResult(r);
        }
        return ImageOk;
    }
    if (int16_t r = TmmSelectImage(int16_t(handle_ + ChannelHandleOffset(mask))); r < 0 || !handle_)
        return TmmImageResult(handle_ ? r : int16_t(kTmmBadHandle));
    if (mode_ == ModeBilevel)
        return MoveBilevelRows(buffer, stride, rect, write);
    if (stride == width) {
        return TmmImageResult(write ? TmmPutRows(buffer, rect->top, rect->left, rows, width)
                                    : TmmGetRows(buffer, rect->top, rect->left, rows, width));
    }
    for (int y = 0; y < rows; ++y, buffer += stride) {
        int16_t r = write ? TmmPutRows(buffer, rect->top + y, rect->left, 1, width)
                          : TmmGetRows(buffer, rect->top + y, rect->left, 1, width);
        if (r < 0)
            return TmmImageResult(r);
    }
    return ImageOk;
}

// Packed rows of the current 1-bit channel: the bytes that hold the rectangle's
// bits move through a work row, shifted to the buffer's first bit.
int GQXTmmImage::MoveBilevelRows(uint8_t* buffer, int32_t stride, const GQRect* rect, bool write)
{
    const int firstByte = rect->left / 8;
    const int bytes = (rect->right - 1) / 8 - firstByte + 1;
    const int bit = rect->left - 8 * firstByte;
    const int rows = rect->Height();
    WorkRow work = AllocateRow(std::size_t(bytes));
    if (!work)
        return ImageNoMemory;
    // A read clears the rest of each row's last byte. Only the row's own
    // bytes: a clipped request's buffer may start inside the caller's row.
    const std::size_t rowBytes = std::size_t(RequestRowBytes(rect->Width(), ChannelMaskPlane));
    for (int y = 0; y < rows; ++y, buffer += stride) {
        int16_t r = TmmGetChannelRows(work.get(), rect->top + y, firstByte, 1, bytes, 1);
        if (r >= 0 && write) {
            CopyBitsIn(work.get(), bit, bit + rect->Width(), buffer);
            r = TmmPutChannelRows(work.get(), rect->top + y, firstByte, 1, bytes, 1);
        } else if (r >= 0) {
            std::memset(buffer, 0, rowBytes);
            CopyBitsOut(buffer, work.get(), bit, bit + rect->Width());
        }
        if (r < 0)
            return TmmImageResult(r);
    }
    return ImageOk;
}

int GQXTmmImage::FillDirect(const uint8_t* pixel, const GQRect* rect, ChannelMask mask, int32_t useMask)
{
    if (mask & ChannelMaskPlane)
        boundsSet_ = false;
    const GQRect& r = *rect;
    bool inside = r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_;
    // Through a mask known to select every pixel a fill is a plain fill.
    const bool wholeMask = boundsSet_ && tag_ == 1;
    if (!inside || (useMask && !wholeMask))
        return -1;
    int16_t handle;
    uint8_t format;
    if (mask == ColourChannels()) {
        handle = handle_;
        format = uint8_t(mask);
    } else if (IsSingleChannel(mask) && !(mask & 0x0F)) {
        handle = int16_t(handle_ + ChannelHandleOffset(mask));
        format = uint8_t(mask);
    } else {
        return -1;
    }
    if (r.IsEmpty())
        return ImageOk;
    int16_t selected = handle_ ? TmmSelectImage(handle) : int16_t(kTmmBadHandle);
    if (selected < 0)
        return TmmImageResult(selected);
    return TmmImageResult(TmmFillRect(pixel, r.top, r.left, r.Height(), r.Width(), format));
}

int GQXTmmImage::FillRectValue(uint32_t value, const GQRect* rect, ChannelMask mask, int32_t useMask)
{
    uint8_t pixel[4];
    std::memset(pixel, int(value & 0xFF), sizeof pixel);
    int result = FillDirect(pixel, rect, mask, useMask);
    if (result < 0)
        return GQXImage::FillRectValue(value, rect, mask, useMask);
    if (IsSingleChannel(mask) && !(mask & 0x0F)) {
        bool all = result == ImageOk && (value & 0xFF) == 255 && mask == ChannelMaskPlane && rect->Equals(Bounds());
        boundsSet_ = all;
        tag_ = all ? 1 : 0;
        if (all)
            bounds_ = Bounds();
    }
    return result;
}

int GQXTmmImage::FillRectColor(const uint8_t* colour, const GQRect* rect, ChannelMask mask, int32_t useMask)
{
    // A CMYK pixel has no fourth byte in an RGB colour: left to the base.
    int result = ChannelCount(ColourChannels()) <= 3 ? FillDirect(colour, rect, mask, useMask) : -1;
    return result < 0 ? GQXImage::FillRectColor(colour, rect, mask, useMask) : result;
}

void GQXTmmImage::GetSelectionBounds(GQRect* out)
{
    if (!boundsSet_)
        ScanMaskBounds();
    *out = bounds_;
}

// Bounds of the non-zero mask bytes (the whole image when there are none, or
// when the plane cannot be read); tag 1 when every byte is 255.
void GQXTmmImage::ScanMaskBounds()
{
    const int width = width_;
    const int height = height_;
    int top = height, bottom = 0, left = width, right = 0;
    bool full = width > 0 && height > 0;
    WorkRow row = AllocateRow(std::size_t(std::max(width, 1)));
    bool readable = row && handle_ && TmmSelectImage(int16_t(handle_ + 7)) >= 0;
    for (int y = 0; readable && y < height; ++y) {
        if (TmmGetRows(row.get(), y, 0, 1, width) < 0) {
            readable = false;
            break;
        }
        const uint8_t* begin = row.get();
        const uint8_t* end = begin + width;
        full = full && std::all_of(begin, end, [](uint8_t b) { return b == 255; });
        const uint8_t* first = std::find_if(begin, end, [](uint8_t b) { return b != 0; });
        if (first == end)
            continue;
        const uint8_t* last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                                           [](uint8_t b) { return b != 0; })
                                  .base();
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, int(first - begin));
        right = std::max(right, int(last - begin));
    }
    if (!readable || top >= bottom) {
        bounds_ = Bounds();
        full = false;
    } else {
        bounds_ = GQRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    }
    boundsSet_ = true;
    tag_ = full && bounds_.Equals(Bounds()) ? 1 : 0;
}

void GQXTmmImage::SetSelectionBounds(const GQRect* bounds) { bounds_ = *bounds; }

bool GQXTmmImage::IsSelectionBoundsSet() { return boundsSet_; }

void GQXTmmImage::SetSelectionBoundsSet(bool set) { boundsSet_ = set; }

bool GQXTmmImage::IsSelectionActive() { return active_; }

void GQXTmmImage::SetSelectionActive(bool active) { active_ = active; }

uint32_t GQXTmmImage::GetSelectionTag() { return tag_; }

void GQXTmmImage::SetSelectionTag(uint32_t tag) { tag_ = tag; }

bool GQXTmmImage::IsPointSelected(const GQPoint* point)
{
    if (!active_ || point->x < 0 || point->y < 0 || point->x >= width_ || point->y >= height_)
        return false;
    uint8_t value = 0;
    GQRect pixel{point->x, point->y, int16_t(point->x + 1), int16_t(point->y + 1)};
    return ReadRaw(&value, 1, &pixel, ChannelMaskPlane, 1) == ImageOk && value != 0;
}
