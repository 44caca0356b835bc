/*
 * Presents a source image in another mode by converting each band through a work buffer. Attach
 * builds a converter for either direction plus, when one side is Bilevel, a pair for the mask
 * plane; without converters, calls go straight to the source. ReadRaw pulls the source's colours
 * and converts them forward, WriteRaw converts back and then writes, and requests for the mask
 * alone take ReadMask and WriteMask. The converters borrow the source's palette and the view's own
 * palette_, so both must stay in place until Release.
 */
#include "gqxmodechangedimage.h"

#include "gqpalette.h"
#include "gqxmodechanger.h"
#include "pixelbuffer.h"
#include "pixeltables.h"

#include <algorithm>
#include <memory>

namespace {
bool IsMaskOnly(ChannelMask mask) { return ChannelCount(mask) == 1 && (mask & ChannelsColour) == 0; }
} // namespace

GQXModeChangedImage::~GQXModeChangedImage() { Release(); }

void GQXModeChangedImage::Release()
{
    // The converters go first because they point into the palette deleted below.
    forward_.reset();
    backward_.reset();
    bilevelToGrayMask_.reset();
    grayToBilevelMask_.reset();
    DeletePalette(); // always our own copy
    source_ = nullptr;
}

int GQXModeChangedImage::Attach(GQXImage* source, ColourMode mode, const GQPalette* palette, DitherKind ditherKind)
{
    Release();
    if (mode == ModeIndexed && !palette)
        return SetLastError(ImageBadArgument);
    const ColourMode sourceMode = source->Mode();
    GQPalette* sourcePalette = source->Palette();
    // Our own copy of the target palette: converters point into it.
    GQPalette* target = nullptr;
    if (mode == ModeIndexed) {
        target = GQPalette::Duplicate(palette);
        if (!target)
            return ImageNoMemory;
    }
    // Indexed to Indexed needs converting only when the colours differ; with equal palettes
    // forward_ and backward_ stay null and indices pass through unchanged.
    const bool needed = mode != sourceMode ||
                        (mode == ModeIndexed && (!sourcePalette || *sourcePalette != *palette));
    if (needed) {
        forward_.reset(CreateModeChanger(sourceMode, sourcePalette, mode, target, ditherKind));
        // backward_ is created only after forward_ succeeded, so the single null test below covers
        // both. Until palette_ takes it over, target has to be deleted by hand on each failure.
        if (forward_)
            backward_.reset(CreateModeChanger(mode, target, sourceMode, sourcePalette, ditherKind));
        if (!backward_) {
            delete target;
            Release();
            return ImageNoMemory;
        }
        // A Bilevel side packs its mask as bits while the other side has a byte per pixel, so the
        // mask plane needs converters of its own in both directions.
        if (mode == ModeBilevel || sourceMode == ModeBilevel) {
            grayToBilevelMask_.reset(CreateModeChanger(ModeGray, nullptr, ModeBilevel, nullptr, ditherKind));
            bilevelToGrayMask_.reset(CreateModeChanger(ModeBilevel, nullptr, ModeGray, nullptr, ditherKind));
            if (!grayToBilevelMask_ || !bilevelToGrayMask_) {
                delete target;
                Release();
                return ImageNoMemory;
            }
        }
    }
    source_ = source;
    CopyAttributes(source);
    mode_ = mode;
    const ChannelMask f = source->ChannelFlags() & 0xFFFF;
    // The low four bits are rewritten to suit the mode and the higher ones kept: flags 0x17 become
    // 0x11 for Gray, stay 0x17 for RGB and become 0x1F for CMYK.
    switch (mode) {
    case ModeBilevel:
    case ModeGray:
    case ModeIndexed: channels_ = (f & 0xFFF1) | 0x01; break;
    case ModeRGB:
    case ModeBGR:
    case ModeHSV:
    case ModeYIQ: channels_ = (f & 0xFFF7) | 0x07; break;
    case ModeCMYK: channels_ = f | 0x0F; break;
    default: channels_ = f; break;
    }
    if (mode == ModeIndexed) {
        DeletePalette();
        palette_ = target;
    }
    return ImageOk;
}

int GQXModeChangedImage::ReadMask(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                  uint32_t flags)
{
    if (!bilevelToGrayMask_)
        return source_->ReadRect(buffer, stride, rect, mask, flags);
    const int w = rect->Width(), h = rect->Height();
    PixelBuffer work = AllocatePixels(std::size_t(w) * h);
    if (!work)
        return ImageNoMemory;
    int result = source_->ReadRect(work.get(), w, rect, mask, flags);
    if (result == ImageOk) {
        // A Bilevel view packs the source's byte mask; otherwise the source is the Bilevel side
        // and its bits are unpacked. rect->top goes in as y to keep ordered patterns aligned
        // between bands.
        GQXModeChanger* changer = (mode_ == ModeBilevel ? grayToBilevelMask_ : bilevelToGrayMask_).get();
        if (!changer->Convert(work.get(), buffer, h, w, rect->top, rect->left, w, stride, 1, 1))
            return ImageNoMemory;
    }
    return result;
}

int GQXModeChangedImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                 uint32_t flags)
{
    if (!forward_)
        return source_->ReadRect(buffer, stride, rect, mask, flags);
    if (IsMaskOnly(mask))
        return ReadMask(buffer, stride, rect, mask, flags);
    const int w = rect->Width(), h = rect->Height();
    // All the source's colour channels are read whatever mask asks for, since one target sample
    // can depend on each of them.
    const ChannelMask sourceColours = source_->ChannelFlags() & ChannelsColour;
    const int n = ChannelCount(sourceColours);
    PixelBuffer work = AllocatePixels(std::size_t(n) * w * h);
    if (!work)
        return ImageNoMemory;
    int result = source_->ReadRect(work.get(), n * w, rect, sourceColours, flags);
    if (result != ImageOk)
        return result;
    const int step = ChannelCount(mask);
    if (!(mask & ChannelMaskPlane)) {
        if (!forward_->Convert(work.get(), buffer, h, w, rect->top, rect->left, n * w, stride, n, step))
            return ImageNoMemory;
        return ImageOk;
    }
    // Mask byte first, colour samples after it.
    if (!forward_->Convert(work.get(), buffer + 1, h, w, rect->top, rect->left, n * w, stride, n, step))
        return ImageNoMemory;
    // work can be reused now that its colours are converted; it holds n * w * h bytes, enough for
    // one mask byte per pixel when n is at least 1.
    result = ReadMask(work.get(), w, rect, ChannelMaskPlane, flags);
    if (result != ImageOk)
        return result;
    // With RGB plus mask, step is 4: pixel x has its mask at x * 4 and its colours in the three
    // bytes after it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            buffer[std::ptrdiff_t(y) * stride + x * step] = work.get()[y * w + x];
    return ImageOk;
}

int GQXModeChangedImage::WriteMask(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                   uint32_t flags)
{
    if (!bilevelToGrayMask_)
        return source_->WriteRect(buffer, stride, rect, mask, flags, 0);
    const int w = rect->Width(), h = rect->Height();
    PixelBuffer work = AllocatePixels(std::size_t(w) * h);
    if (!work)
        return ImageNoMemory;
    GQXModeChanger* changer = (mode_ == ModeBilevel ? bilevelToGrayMask_ : grayToBilevelMask_).get();
    if (!changer->Convert(buffer, work.get(), h, w, rect->top, rect->left, stride, w, 1, 1))
        return ImageNoMemory;
    return source_->WriteRect(work.get(), w, rect, mask, flags, 0);
}

int GQXModeChangedImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                  uint32_t flags)
{
    if (!backward_)
        return source_->WriteRect(buffer, stride, rect, mask, flags, 0);
    if (IsMaskOnly(mask))
        return WriteMask(buffer, stride, rect, mask, flags);
    const int w = rect->Width(), h = rect->Height();
    const int n = ChannelCount(mask);
    const ChannelMask sourceColours = source_->ChannelFlags() & ChannelsColour;
    const int ns = ChannelCount(sourceColours);
    const int32_t sourceRow = ns * w;
    PixelBuffer work = AllocatePixels(std::size_t(sourceRow) * h);
    if (!work)
        return ImageNoMemory;
    if (source_->Mode() == ModeBilevel) {
        if (!backward_->Convert(buffer, work.get(), h, w, rect->top, rect->left, stride, sourceRow, n, ns))
            return ImageNoMemory;
        return source_->WriteRect(work.get(), sourceRow, rect, sourceColours, flags, 0);
    }
    const bool withMask = (mask & ChannelMaskPlane) != 0;
    uint8_t* colours = withMask ? buffer + 1 : buffer;
    // An HSV view on an Indexed source is turned to RGB inside the caller's buffer, so the pixels
    // there do not survive the write.
    if (!backward_->Convert(colours, work.get(), h, w, rect->top, rect->left, stride, sourceRow, n, ns))
        return ImageNoMemory;
    int result = source_->WriteRect(work.get(), sourceRow, rect, sourceColours, flags, 0);
    if (result != ImageOk || !withMask)
        return result;
    // The colours are already in the source, so work can be refilled with mask bytes, gathered
    // every n bytes and laid out with the sourceRow stride.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            work.get()[std::ptrdiff_t(y) * sourceRow + x] = buffer[std::ptrdiff_t(y) * stride + x * n];
    return source_->WriteRect(work.get(), sourceRow, rect, ChannelMaskPlane, flags, 0);
}
