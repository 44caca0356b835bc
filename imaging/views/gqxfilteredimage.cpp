/*
 * Chooses among three routes for a read. Attach builds a colour chain when the source is neither
 * Gray nor RGB, and an inner view of this same class then filters the converted pixels. ReadRect
 * sends Bilevel and Indexed reads to the back of that chain, other masks than the colour channels
 * straight to the source, and the rest through the pipe. Attach must succeed before a read, since
 * the routes rely on the source, pipe and chain it sets.
 */
#include "gqxfilteredimage.h"

#include "gqimagepipe.h"
#include "pixelbuffer.h"
#include "pixeltables.h"

#include <cstring>
#include <new>

GQXFilteredImage::~GQXFilteredImage() { Release(); }

int GQXFilteredImage::Attach(GQXImage* source, GQImagePipe* pipe)
{
    if (source->Mode() != ModeGray && source->Mode() != ModeRGB) {
        auto* inner = new (std::nothrow) GQXFilteredImage;
        int result = chain_.Build(source, inner, [&](GQXImage* toColour) { return inner->Attach(toColour, pipe); });
        if (result != ImageOk) {
            Release();
            return result;
        }
    }
    source_ = source;
    pipe_ = pipe;
    CopyAttributes(source);
    return ImageOk;
}

void GQXFilteredImage::Release()
{
    source_ = nullptr;
    pipe_ = nullptr;
    chain_.Release();
}

int GQXFilteredImage::ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                               uint32_t flags)
{
    if (mode_ == ModeBilevel || mode_ == ModeIndexed)
        return chain_.Back()->ReadRect(buffer, stride, rect, mask, flags);
    if (mask != ColourChannels())
        return source_->ReadRect(buffer, stride, rect, mask, flags);
    const int bytesPerPixel = ChannelCount(mask);
    if (bytesPerPixel != 1 && bytesPerPixel != 3)
        return ImageNoMemory;
    // The margin is half the kernel, rounded down, on each side. A kernel of 5 gives 2, so a 10 x
    // 10 RGB request needs a 14 x 14 band with a stride of 42 bytes.
    const int margin = pipe_->GetKernelSize() / 2;
    GQRect band = *rect;
    band.Inflate(margin, margin);
    const int32_t bandStride = bytesPerPixel * band.Width();
    PixelBuffer bandPixels = AllocatePixels(std::size_t(bandStride + 1) * band.Height());
    if (!bandPixels)
        return ImageNoMemory;
    int result = ReadClipped(bandPixels.get(), bandStride, &band, mask, flags);
    if (result != ImageOk)
        return result;
    if (bytesPerPixel == 1)
        result = pipe_->ProcessGray(buffer, bandPixels.get(), rect->Width(), rect->Height(), stride, bandStride);
    else
        result = pipe_->ProcessRGB(buffer, bandPixels.get(), rect->Width(), rect->Height(), stride, bandStride);
    // The pipe signals success with 0, and any other value reaches the caller as ImageNoMemory.
    return result == 0 ? ImageOk : ImageNoMemory;
}

void GQXFilteredImage::FillPixelRun(uint8_t* buffer, int16_t count, ChannelMask mask, const uint8_t* pixel)
{
    const int n = ChannelCount(mask);
    for (int i = 0; i < count; ++i)
        std::memcpy(buffer + i * n, pixel, size_t(n));
}

void GQXFilteredImage::FillByteRun(uint8_t* buffer, int32_t count, ChannelMask, const uint8_t* bytes)
{
    if (count > 0)
        std::memcpy(buffer, bytes, size_t(count));
}
