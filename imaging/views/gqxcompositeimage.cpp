/*
 * Lays an overlay over a base as pixels are read, storing no composed picture. Attaching fixes the
 * placement and prepares whatever conversions the base's mode calls for. A read then fills the
 * caller's buffer from the base, and the rows that meet the overlay are composed in that same
 * buffer, so the base pixels must be there first.
 */
#include "gqxcompositeimage.h"

#include "gqxmodechanger.h"
#include "pixelbuffer.h"
#include "pixelrows.h"
#include "pixeltables.h"

GQXCompositeImage::~GQXCompositeImage() { Release(); }

// Only the pointers to the two attached images are cleared, so the caller keeps ownership and must
// keep both alive while attached.
void GQXCompositeImage::Release()
{
    source_ = nullptr;
    overlay_ = nullptr;
    overlayInBaseMode_.Release();
    toIndex_.reset();
    toRGB_.reset();
}

int GQXCompositeImage::Attach(GQXImage* base, GQXImage* overlay, const GQPoint* position, int16_t maskThreshold)
{
    Release();
    placement_ = GQRect{position->x, position->y, int16_t(position->x + overlay->Width()),
                        int16_t(position->y + overlay->Height())};
    source_ = base;
    maskThreshold_ = maskThreshold;
    overlay_ = overlay;
    if (overlay->Mode() != base->Mode()) {
        // The base's palette goes along so that overlay indices mean the same colours as the
        // base's.
        int result = overlayInBaseMode_.Attach(overlay, base->Mode(), base->Palette(), DitherThreshold);
        if (result != ImageOk) {
            Release();
            return result;
        }
        overlay_ = &overlayInBaseMode_;
    }
    // Both converters are made whatever the threshold is, though only mixing in RGB uses them.
    if (base->Mode() == ModeIndexed) {
        toRGB_.reset(CreateModeChanger(ModeIndexed, base->Palette(), ModeRGB, nullptr, DitherThreshold));
        toIndex_.reset(CreateModeChanger(ModeRGB, nullptr, ModeIndexed, base->Palette(), DitherThreshold));
        if (!toRGB_ || !toIndex_) {
            Release();
            return ImageNoMemory;
        }
    }
    CopyAttributes(base);
    return ImageOk;
}

int GQXCompositeImage::WriteRect(uint8_t*, int32_t, const GQRect*, ChannelMask, uint32_t, int32_t)
{
    return SetLastError(ImageNoMemory);
}

int GQXCompositeImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    // The base first, everywhere; the overlap is then composed over it.
    int result = source_->ReadRect(buffer, stride, rect, mask, flags);
    // Stays in the view's coordinates; an empty intersection leaves the base's pixels as the
    // answer.
    GQRect overlap = *rect;
    if (result != ImageOk || !overlap.Intersect(placement_))
        return result;
    return ComposeRows(buffer, stride, *rect, overlap, mask, flags);
}

int GQXCompositeImage::ComposeRows(uint8_t* buffer, int32_t stride, const GQRect& rect, const GQRect& overlap,
                                   ChannelMask mask, uint32_t flags)
{
    const int w = overlap.Width();
    const bool colour = mask == ColourChannels();
    const bool packed = PacksRows();
    const bool indexed = mode_ == ModeIndexed && colour;
    // Averaging indices would give unrelated colours: halfway between entries 10 and 20 is entry
    // 15, which may be any colour.
    const bool mixInRGB = indexed && maskThreshold_ == -1;
    const int n = ChannelCount(mask);
    const std::size_t rowBytes = std::size_t(RequestRowBytes(w, mask));
    // Mask row, overlay row, and two RGB rows (for Bilevel, one aligned base row).
    PixelBuffer workspace = AllocatePixels(std::size_t(w) + rowBytes + 6 * std::size_t(w));
    if (!workspace)
        return ImageNoMemory;
    uint8_t* maskRow = workspace.get();
    uint8_t* overlayRow = maskRow + w;
    uint8_t* rgbA = overlayRow + rowBytes;
    uint8_t* rgbB = rgbA + 3 * w;
    uint8_t threshold[256];
    // With a threshold of 100, mask value 100 becomes 0 and 101 becomes 255.
    if (indexed)
        for (int v = 0; v < 256; ++v)
            threshold[v] = v <= maskThreshold_ ? 0 : 255;
    const int column = overlap.left - rect.left; // pixels into the caller's rows
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        // Packed rows keep the row's start, because the column is a bit position handed to the bit
        // copies. Otherwise it becomes bytes: 4 pixels in at 3 channels is 12.
        uint8_t* out = buffer + (y - rect.top) * stride + (packed ? 0 : column * n);
        // One row in the overlay's own coordinates: with the placement's top at 20, view row 25 is
        // overlay row 5.
        const GQRect overlayRect{int16_t(overlap.left - placement_.left), int16_t(y - placement_.top),
                                 int16_t(overlap.right - placement_.left), int16_t(y + 1 - placement_.top)};
        int result = ImageOk;
        if (!overlay_->HasMaskPlane()) {
            // Bytes can go straight over the base's, but packed bits may start inside a byte and
            // take the detour through the workspace.
            result = overlay_->ReadRect(packed ? overlayRow : out, int32_t(rowBytes), &overlayRect, mask, flags);
            if (result == ImageOk && packed)
                CopyBitsIn(out, column, column + w, overlayRow);
        } else {
            result = overlay_->ReadRect(maskRow, RequestRowBytes(w, ChannelMaskPlane), &overlayRect, ChannelMaskPlane,
                                        flags);
            if (result == ImageOk)
                result = overlay_->ReadRect(overlayRow, int32_t(rowBytes), &overlayRect, mask, flags);
            if (result != ImageOk)
                return result;
            if (mixInRGB) {
                toRGB_->Convert(overlayRow, rgbA, 1, w, 0, 0, w, 3 * w, 1, 3);
                // The caller's row still holds the base's indices here; the blend lands in their
                // RGB copy, which is then mapped back over them.
                toRGB_->Convert(out, rgbB, 1, w, 0, 0, w, 3 * w, 1, 3);
                BlendRowByMask(rgbB, rgbA, maskRow, w, ChannelsRGB, true);
                if (!toIndex_->Convert(rgbB, out, 1, w, 0, 0, 3 * w, w, 3, 1))
                    return ImageNoMemory;
            } else if (packed) {
                // Shifts the base's bits to start at bit 0, in line with the overlay and mask
                // rows, and puts them back after the merge.
                CopyBitsOut(rgbB, out, column, column + w);
                MaskedCopyBits(rgbB, overlayRow, maskRow, w, true);
                CopyBitsIn(out, column, column + w, rgbB);
            } else {
                // A mask of just 0 and 255 makes the blend choose one index or the other, never a
                // value between.
                if (indexed)
                    for (int i = 0; i < w; ++i)
                        maskRow[i] = threshold[maskRow[i]];
                BlendRowByMask(out, overlayRow, maskRow, w, mask, true);
            }
        }
        // A failure leaves the rows above already composed in the caller's buffer.
        if (result != ImageOk)
            return result;
    }
    return ImageOk;
}
