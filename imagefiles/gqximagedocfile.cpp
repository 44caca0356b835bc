/*
 * Holds the format-independent part of a picture file: the cached header read, the default
 * writable modes and the thumbnail decode. DecodeThumbnail asks GetReducedSize for a size, has
 * ReadReducedImage decode into an accumulator of that size, and copies the small result into a new
 * memory image. It takes mode, size and palette from the header values, so ReadHeader has to
 * succeed first, as MakeThumbnail arranges.
 */
#include "gqximagedocfile.h"

#include "gqmimagedoc.h"

#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/views/gqxthumbnailimage.h"

#include <memory>
#include <new>

// The header mix-in is not a base of this class but a sibling in the concrete format, so only a
// run-time cast reaches it.
GQMImageDoc* GQXImageDocFile::ImageDoc() { return dynamic_cast<GQMImageDoc*>(this); }

int GQXImageDocFile::SetStatus(EImageError detail)
{
    status_ = detail;
    return ImageResultFor(detail);
}

int GQXImageDocFile::ReadHeader(GQXUIContext* context)
{
    GQMImageDoc* doc = ImageDoc();
    if (!doc)
        return 1;
    // The cached answer also resets the status, so the detail of an earlier failed operation does
    // not linger.
    if (headerRead_)
        return SetStatus(ImageErrorNone);
    int result = doc->ReadHeader(context);
    // Only success is remembered; after a failure the next call reads the file again.
    if (result == 0)
        headerRead_ = true;
    return result;
}

int GQXImageDocFile::QueryFormatId(uint32_t& id) const
{
    id = GetFormatId();
    return 0;
}

int GQXImageDocFile::GetWritableMode(uint32_t mode, uint32_t& out) const
{
    switch (mode) {
    case ModeGray:
    case ModeRGB:
        out = mode;
        return 1;
    case ModeBilevel:
    case ModeGray4:
        out = ModeGray;
        return 0;
    default:
        out = ModeRGB;
        return 0;
    }
}

int GQXImageDocFile::WritableModeWithPalettes(uint32_t mode, uint32_t& out)
{
    switch (mode) {
    case ModeBilevel:
    case ModeGray:
    case ModeIndexed:
    case ModeRGB:
        out = mode;
        return 1;
    case ModeGray4:
        out = ModeGray;
        return 0;
    default:
        out = ModeRGB;
        return 0;
    }
}

void GQXImageDocFile::GetReducedSize(int16_t, int16_t, int16_t& width, int16_t& height)
{
    GQMImageDoc* doc = ImageDoc();
    width = doc ? int16_t(doc->Width()) : 0;
    height = doc ? int16_t(doc->Height()) : 0;
}

int GQXImageDocFile::ReadReducedImage(GQXImage* target, int16_t, int16_t, GQXUIContext* context)
{
    // Has to decode at exactly the size GetReducedSize reports, because the accumulator is created
    // with it; a format that overrides one needs to override the other.
    return ReadImage(target, context);
}

GQXMemoryImage* GQXImageDocFile::DecodeThumbnail(int16_t boxWidth, int16_t boxHeight, GQXUIContext* context,
                                                  int& result)
{
    GQMImageDoc* doc = ImageDoc();
    result = ImageResultFailed;
    if (!doc)
        return nullptr;
    auto fileMode = static_cast<ColourMode>(doc->ColorMode());
    // Bilevel is widened to Gray; every mode but these two, Indexed included, gives an RGB
    // thumbnail.
    ColourMode mode = fileMode == ModeGray || fileMode == ModeBilevel ? ModeGray : ModeRGB;

    int16_t width = 0, height = 0;
    GetReducedSize(boxWidth, boxHeight, width, height);
    // Declared before the view that attaches to it, so it is destroyed after it.
    GQXThumbnailImage accumulator;
    if (accumulator.Create(mode, width, height, 0, boxWidth, boxHeight) != 0) {
        result = SetStatus(ImageErrorNoMemory);
        return nullptr;
    }
    // The decoder writes in the file's own mode; the view converts when that differs.
    GQXModeChangedImage view;
    GQXImage* target = &accumulator;
    if (fileMode != mode) {
        if (view.Attach(&accumulator, fileMode, doc->GetPalette(), DitherDiffusion) != 0) {
            result = SetStatus(ImageErrorNoMemory);
            return nullptr;
        }
        target = &view;
    }
    // A failed decode keeps its own result; this method sets the status only for its own failures
    // and for success.
    result = ReadReducedImage(target, boxWidth, boxHeight, context);
    if (result != 0)
        return nullptr;

    int16_t tw = accumulator.ThumbnailWidth(), th = accumulator.ThumbnailHeight();
    ChannelMask channels = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
    // Rows are packed without padding: 96 pixels take 288 bytes in RGB and 96 in Gray.
    int32_t stride = tw * (mode == ModeRGB ? 3 : 1);
    std::unique_ptr<GQXMemoryImage> thumbnail(new (std::nothrow) GQXMemoryImage);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[std::size_t(stride) * th]);
    GQRect all {0, 0, tw, th};
    // The order matters: both allocations are tested before either is used. A failure of any step
    // here is reported as lack of memory.
    if (!thumbnail || !pixels || thumbnail->Create(mode, tw, th, nullptr) != 0 ||
        accumulator.GetPixels(pixels.get(), stride, &all, channels, 1) != 0 ||
        thumbnail->WriteRect(pixels.get(), stride, &all, channels, 1, 0) != 0) {
        result = SetStatus(ImageErrorNoMemory);
        return nullptr;
    }
    result = SetStatus(ImageErrorNone);
    return thumbnail.release();
}

int GQXImageDocFile::MakeThumbnail(GQXUIContext* context)
{
    // An object without the mix-in counts as success here, while ReadHeader would answer 1.
    if (!ImageDoc())
        return 0;
    int result = ReadHeader(context);
    if (result != 0)
        return result;
    if (GQXMemoryImage* thumbnail = DecodeThumbnail(kThumbnailBox, kThumbnailBox, nullptr, result))
        SetLoadedImage(thumbnail);
    return result;
}

void GQXImageDocFile::FitRectToImage(GQRect& box)
{
    GQXImage* image = GetLoadedImage();
    // Without a usable image the box stays as it is; the height test also keeps the division below
    // from dividing by 0.
    if (!image || image->Height() <= 0)
        return;
    double ratio = double(image->Width()) / double(image->Height());
    // Only the width is used as the side, so the box has to be square. A 300 x 200 image in a 96 x
    // 96 box has ratio 1.5 and fitted height 64, so Deflate gets 0 and 16.
    int w = box.right - box.left;
    int fittedWidth, fittedHeight;
    if (ratio >= 1.0) {
        fittedWidth = w;
        fittedHeight = int(w / ratio);
    } else {
        fittedHeight = w;
        fittedWidth = int(w * ratio);
    }
    box.Deflate(((box.right - box.left) - fittedWidth) / 2, ((box.bottom - box.top) - fittedHeight) / 2);
}
