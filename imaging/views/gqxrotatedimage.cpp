/*
 * Presents a source image turned by an angle and works out the pixels anew for each read. Attach
 * picks one of three routes: a colour conversion chain around an inner rotated view, a half-turn
 * view turned by the remaining angle, or a direct rotation by rotater_. ReadRaw and WriteRaw test
 * the routes in that same order, and Attach starts with Release, so nothing of an earlier route
 * survives. The source is kept as a plain pointer and must outlive its use here.
 */
#include "gqxrotatedimage.h"

#include "edgeextendedblock.h"
#include "pixelbuffer.h"
#include "pixeltables.h"

#include <cstring>
#include <new>

GQXRotatedImage::~GQXRotatedImage() { Release(); }

void GQXRotatedImage::Release()
{
    source_ = nullptr;
    rotater_.reset();
    chain_.Release();
    // inner_ reads from halfTurn_ through a plain pointer, so it goes first.
    inner_.reset();
    halfTurn_.reset();
}

int GQXRotatedImage::Attach(GQXImage* source, int16_t angle)
{
    Release();
    if (source->Mode() == ModeBilevel || source->Mode() == ModeIndexed) {
        auto* inner = new (std::nothrow) GQXRotatedImage;
        int result = chain_.Build(source, inner, [&](GQXImage* colour) { return inner->Attach(colour, angle); });
        if (result != ImageOk) {
            Release();
            return result;
        }
        source_ = source;
        CopyAttributes(source);
        // Set after CopyAttributes so that the turned size stands, whatever was copied from the
        // source.
        width_ = inner->Width();
        height_ = inner->Height();
        return ImageOk;
    }
    // The remainder keeps the sign of angle, so the folds below bring it into -1800..1800: 2700
    // becomes -900 and takes the direct route, -2000 becomes 1600.
    int a = angle % 3600;
    if (a > 1800)
        a -= 3600;
    else if (a < -1800)
        a += 3600;
    // The half turn leaves a rest of -899..899, so inner_ never needs a half turn of its own: 1350
    // becomes a half turn and -450, -1000 a half turn and 800.
    if (a > 900 || a < -900) {
        halfTurn_.reset(new (std::nothrow) GQX180Image);
        inner_.reset(new (std::nothrow) GQXRotatedImage);
        int result = halfTurn_ && inner_ ? halfTurn_->Attach(source) : ImageNoMemory;
        if (result == ImageOk)
            result = inner_->Attach(halfTurn_.get(), int16_t(a > 0 ? a - 1800 : a + 1800));
        if (result != ImageOk) {
            Release();
            return result;
        }
        source_ = inner_.get();
        CopyAttributes(inner_.get());
        return ImageOk;
    }
    int32_t rotatedWidth = 0, rotatedHeight = 0;
    // The constructor gives the turned size in 32 bits, to be checked before it is narrowed: 30000
    // x 30000 at 450 comes to about 42400 a side.
    rotater_.reset(new (std::nothrow) GQXRotater(&rotatedWidth, &rotatedHeight, source->Width(), source->Height(),
                                                 int16_t(a)));
    if (!rotater_)
        return ImageNoMemory;
    // A large picture turned near 45 degrees can outgrow 16-bit sizes.
    if (rotatedWidth > INT16_MAX || rotatedHeight > INT16_MAX) {
        Release();
        return ImageBadArgument;
    }
    source_ = source;
    CopyAttributes(source);
    width_ = int16_t(rotatedWidth);
    height_ = int16_t(rotatedHeight);
    return ImageOk;
}

int GQXRotatedImage::ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (chain_.IsBuilt())
        return chain_.Back()->ReadRect(buffer, stride, rect, mask, flags);
    if (inner_)
        return inner_->ReadRect(buffer, stride, rect, mask, flags);
    return ReadRotated(buffer, stride, rect, mask, flags);
}

int GQXRotatedImage::ReadRotated(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask,
                                 uint32_t flags)
{
    if (rect->IsEmpty())
        return ImageOk;
    const int n = ChannelCount(mask);
    const uint8_t corner = mask == ChannelMaskPlane ? 0 : 0xFF;
    int32_t x, w, y, h;
    // False means that the request lies wholly in the corners. Only the pixel bytes of each row
    // are set, not the rest of the stride.
    if (!rotater_->GetSourceRect(&x, &w, &y, &h, rect->left, rect->Width(), rect->top, rect->Height())) {
        for (int row = 0; row < rect->Height(); ++row)
            std::memset(buffer + row * stride, corner, size_t(n) * rect->Width());
        return ImageOk;
    }
    const int32_t blockStride = n * w;
    PixelBuffer block = AllocatePixels(std::size_t(blockStride) * h);
    if (!block)
        return ImageNoMemory;
    // A column or row beyond the source (one pixel wide or high) repeats the last one.
    const int result = ReadEdgeExtendedBlock(source_, block.get(), x, y, w, h, mask, flags);
    if (result != ImageOk)
        return result;
    rotater_->SetBackground(corner);
    // A block of one pixel value (a mask that selects everything, a plain
    // colour) needs no sampling.
    const uint8_t* first = block.get();
    const std::size_t bytes = std::size_t(blockStride) * h;
    // The block equals itself shifted by one pixel only if each pixel equals the one before it:
    // with three pixels of 3 bytes, bytes 0..5 are held against 3..8.
    if (bytes > std::size_t(n) && std::memcmp(first, first + n, bytes - n) == 0)
        rotater_->RotateUniform(buffer, rect->left, rect->Width(), rect->top, rect->Height(), stride, first, mask);
    else
        rotater_->Rotate(buffer, rect->left, rect->Width(), rect->top, rect->Height(), stride, block.get(), x, y,
                         blockStride, mask);
    // rotater_ outlives this read, so a mask read's corner byte must not stay in it.
    rotater_->SetBackground(0xFF);
    return ImageOk;
}

int GQXRotatedImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags)
{
    if (chain_.IsBuilt())
        return chain_.Back()->WriteRect(buffer, stride, rect, mask, flags, 0);
    if (inner_)
        return inner_->WriteRect(buffer, stride, rect, mask, flags, 0);
    // Nothing writes through a free rotation; the mapping of such a write is not defined.
    return ImageNoMemory;
}
