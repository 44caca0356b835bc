/*
 * Moves pictures between an image and a file whose rows lie in bands, a chunk of rows at a time.
 * ReadImage and WriteImage open the file, fill a RowBandHeader and give WalkBands the calls that
 * begin and end a band and move one chunk; the header carries the current band, row range and
 * buffer between them. Each file is begun, its bands walked, then ended and closed, in that order.
 * ReadImageHeader and ReadImage both choose the row kind with KindOfRows, so a target made from
 * the header matches the rows. LoadThumbnail walks no bands and takes a reduced picture as one
 * memory block.
 */
#include "gqxoldimagedocfile.h"

#include "gqmimagedoc.h"

#include "framework/files/gqxfile.h"
#include "framework/progress/gqxprogress.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int32_t kChunkBytes = 131072;

ChannelMask MaskOf(uint16_t bandFlags)
{
    return bandFlags == kBandChannelsRGB ? ChannelsRGB : bandFlags == kBandChannelsFour ? ChannelsCMYK : ChannelsGray;
}

std::size_t BufferSize(const RowBandHeader& header, int band, int16_t rows)
{
    const BandDescriptor& d = header.bands[band];
    // A negative row length counts as 0; converted directly to size_t it would become a huge size.
    std::size_t size = std::size_t(std::max(d.bytesPerRow, 0)) * rows;
    // Makes room for four bytes a pixel instead of three: 128 rows of 300 bytes grow from 38400 to
    // 51200.
    if ((header.bandFlags[band] & kBandWideBuffer) && d.bitsPerPixel == 24)
        size = size * 4 / 3;
    return size;
}

// The gray levels of a mapped gray ramp: entry i of the palette triples,
// when some entry is a gray other than its own index and other than 0.
bool GrayRemap(const RowBandHeader& header, uint8_t map[256])
{
    // On this early return the map is left unfilled, so the caller may use it only when the answer
    // is true.
    if (header.main.kind != 1 || !header.extra)
        return false;
    const uint8_t* rgb = header.extra->palette.rgb;
    bool mapped = false;
    for (int i = 0; i < 256; ++i) {
        uint8_t r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
        if (r == g && g == b && r != i && r != 0)
            mapped = true;
        map[i] = r;
    }
    return mapped;
}

// Reading and writing walk the bands alike: begin a band, give it a buffer of
// whole chunks of rows, let step move each chunk, report progress, end the
// band. The first failure ends the walk; a band whose step failed is ended
// here, a cancelled one is left to the caller's end of the file.
template <class Begin, class End, class Step>
EImageError WalkBands(RowBandHeader& header, GQXProgress& progress, Begin begin, End end, Step step)
{
    std::vector<uint8_t> buffer;
    // Bands beyond kMaxBands are left out, whatever bandCount says.
    for (int band = 0; band < header.bandCount && band < kMaxBands; ++band) {
        header.currentBand = int16_t(band);
        const BandDescriptor& d = header.bands[band];
        int16_t chunk = GQXOldImageDocFile::RowsPerChunk(d.bytesPerRow);
        // A band that could not begin is not ended either.
        if (begin() < 0)
            return ImageErrorBadContent;
        // The vector reports lack of memory by throwing; it is turned into a detail here so that
        // the band already begun still gets its end.
        try {
            buffer.assign(BufferSize(header, band, chunk), 0);
        } catch (const std::bad_alloc&) {
            end();
            return ImageErrorNoMemory;
        }
        // Set anew for each band because assign may move the storage; the pointer is good only
        // until the walk returns.
        header.rowBuffer = buffer.data();
        ChannelMask mask = MaskOf(header.bandFlags[band]);
        // A band without rows skips the loop, so the percentage below never divides by 0.
        for (int32_t first = 0; first < d.height;) {
            header.firstRow = int16_t(first);
            // The last chunk may be shorter: 300 rows in chunks of 128 go as 128, 128 and 44.
            header.rowCount = int16_t(std::min<int32_t>(chunk, d.height - first));
            // Row numbers start at 0 in every band, so several bands address the same image rows,
            // each with its own channel mask.
            GQRect rect {0, int16_t(first), d.width, int16_t(first + header.rowCount)};
            EImageError detail = step(buffer.data(), d, rect, mask);
            if (detail != ImageErrorNone) {
                end();
                return detail;
            }
            first += header.rowCount;
            // Counts within the band, so each band starts over: 300 rows in chunks of 128 report
            // 42, 85 and 100.
            progress.SetPos(first * 100 / d.height);
            if (progress.IsCancelled())
                return ImageErrorCancelled;
        }
        if (end() < 0)
            return ImageErrorBadContent;
    }
    return ImageErrorNone;
}

// The kind of the rows a picture is read in, from its depth: a paired page
// reads as the kind of its pages.
uint16_t KindOfRows(const BandDescriptor& d)
{
    // Depth decides first and the stored kind only refines it: 8-bit rows keep kind 2 or 8 and
    // otherwise become 1, while 24-bit rows keep kind 9 and otherwise become 3.
    switch (d.bitsPerPixel) {
    case 1:
        return 0;
    case 8:
        return d.kind == 2 || d.kind == 8 ? d.kind : 1;
    case 32:
        return 4;
    default:
        return d.kind == 9 ? 9 : 3;
    }
}

} // namespace

// The largest power of two, up to 128, whose rows fit into kChunkBytes, and at least one row. Rows
// of 1000 bytes give 131, so 128; rows of 3000 bytes give 43, so 32; a row of 200000 bytes gives
// 0, so 1, and that chunk is larger than kChunkBytes.
int16_t GQXOldImageDocFile::RowsPerChunk(int32_t bytesPerRow)
{
    int32_t rows = bytesPerRow > 0 ? kChunkBytes / bytesPerRow : 1;
    if (rows <= 0)
        return 1;
    if (rows >= 128)
        return 128;
    int16_t power = 1;
    while (power * 2 <= rows)
        power *= 2;
    return power;
}

int GQXOldImageDocFile::GetWritableMode(uint32_t mode, uint32_t& out) const
{
    return WritableModeWithPalettes(mode, out);
}

int GQXOldImageDocFile::ReadImageHeader(GQXUIContext*)
{
    if (IsHeaderRead())
        return SetStatus(ImageErrorNone);
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    BandDescriptor descriptor;
    auto palette = std::make_unique<PaletteBlock>();
    int read = ReadHeaderInfo(*file, descriptor, *palette);
    // Closed before the outcome is looked at, so none of the returns below has to do it.
    file->Close(0);
    GQMImageDoc* doc = ImageDoc();
    if (!read || !doc)
        return SetStatus(ImageErrorBadContent);
    // The document's present mode is the fallback: row kinds 4 and 9 match no case below and keep
    // it.
    ColourMode mode = static_cast<ColourMode>(doc->ColorMode());
    // Stays null for every mode but Indexed.
    std::unique_ptr<GQPalette> colours;
    // The mode the rows will be read in, so a target made from the header fits them.
    switch (KindOfRows(descriptor)) {
    case 3:
        mode = ModeRGB;
        break;
    case 0:
        mode = ModeBilevel;
        break;
    case 1:
    case 8:
        mode = ModeGray;
        break;
    case 2:
        mode = ModeIndexed;
        colours.reset(GQPalette::Make(palette->count));
        if (!colours)
            return SetStatus(ImageErrorNoMemory);
        // Bounded by kPaletteColours as well, in case the stored count is larger.
        for (int i = 0; i < palette->count && i < kPaletteColours; ++i)
            colours->SetEntry(i, palette->rgb[i * 3], palette->rgb[i * 3 + 1], palette->rgb[i * 3 + 2]);
        break;
    default:
        break;
    }
    doc->SetHeader(uint16_t(descriptor.width), uint16_t(descriptor.height), mode, descriptor.xResolution,
                   descriptor.yResolution);
    doc->SetPalette(std::move(colours));
    // Set only once all values are stored, so a failed read is tried again.
    SetHeaderRead(true);
    return SetStatus(ImageErrorNone);
}

int GQXOldImageDocFile::ReadImage(GQXImage* target, GQXUIContext* context)
{
    GQXProgress progress(context);
    GQXFile* file = GetFile();
    if (!target || !file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    RowBandHeader header;
    RowBandExtra extra;
    header.file = file;
    header.options = options_;
    // The header only points at extra, so both have to live until EndRead.
    header.extra = &extra;
    if (BeginRead(header) < 0) {
        file->Close(0);
        return SetStatus(ImageErrorBadContent);
    }
    // Has to come before GrayRemap, which tests for kind 1, and before the bands are read.
    header.main.kind = KindOfRows(header.main);

    uint8_t remap[256];
    bool remapped = GrayRemap(header, remap);
    EImageError detail = WalkBands(
        header, progress, [&] { return BeginBandRead(header); }, [&] { return EndBandRead(header); },
        [&](uint8_t* rows, const BandDescriptor& d, GQRect rect, ChannelMask mask) -> EImageError {
            int16_t result = ReadBandRows(header);
            // The cancel code is one of the negative results and is singled out so that a cancel
            // is not reported as bad content.
            if (result < 0)
                return result == kRowBandCancelled ? ImageErrorCancelled : ImageErrorBadContent;
            // Replacing byte by byte is right because a remap exists only for kind 1, which
            // KindOfRows gives only to 8-bit rows.
            if (remapped)
                for (std::size_t i = 0; i < std::size_t(d.bytesPerRow) * header.rowCount; ++i)
                    rows[i] = remap[rows[i]];
            return target->WriteRect(rows, d.bytesPerRow, &rect, mask, 1, 0) != 0 ? ImageErrorTargetRefused
                                                                                 : ImageErrorNone;
        });
    // Runs after a failed or cancelled walk too; its own failure counts only when nothing went
    // wrong earlier, so the first detail is kept.
    if (EndRead(header) != 0 && detail == ImageErrorNone)
        detail = ImageErrorBadContent;
    file->Close(0);
    return SetStatus(detail);
}

int GQXOldImageDocFile::WriteImage(GQXImage* source, GQXUIContext* context)
{
    GQXProgress progress(context);
    GQXFile* file = GetFile();
    GQMImageDoc* doc = ImageDoc();
    if (!source || !doc || !file || !file->Open(GQXFile::kCreate | GQXFile::kReplace | GQXFile::kReadWrite))
        return SetStatus(ImageErrorOpen);
    RowBandHeader header;
    RowBandExtra extra;
    header.file = file;
    header.options = options_;
    header.extra = &extra;
    BandDescriptor& main = header.main;
    // The layout follows the document's header values, not the source, so the header has to be set
    // from the source before this call.
    switch (doc->ColorMode()) {
    case ModeBilevel:
        main.kind = 0, main.bitsPerPixel = 1;
        break;
    case ModeGray:
        main.kind = 1, main.bitsPerPixel = 8;
        break;
    case ModeIndexed: {
        main.kind = 2, main.bitsPerPixel = 8;
        const GQPalette* palette = doc->GetPalette();
        // A missing palette is written with a count of 0, and colours beyond kPaletteColours are
        // dropped.
        int count = palette ? std::min(palette->Count(), kPaletteColours) : 0;
        extra.palette.count = uint16_t(count);
        for (int i = 0; i < count; ++i) {
            const GQColour& c = palette->Entry(i);
            extra.palette.rgb[i * 3] = c.red, extra.palette.rgb[i * 3 + 1] = c.green, extra.palette.rgb[i * 3 + 2] = c.blue;
        }
        break;
    }
    case ModeRGB:
        main.kind = 3, main.bitsPerPixel = 24;
        break;
    default:
        // The editor converts first (GetWritableMode): anything else is refused.
        file->Close(1);
        return SetStatus(ImageErrorUnsupported);
    }
    main.width = int16_t(doc->Width());
    main.height = int16_t(doc->Height());
    main.xResolution = doc->XResolution();
    main.yResolution = doc->YResolution();
    // Rounded up to whole bytes: 10 Bilevel pixels take 2 bytes, 100 RGB pixels take 300.
    main.bytesPerRow = (int32_t(uint16_t(main.width)) * main.bitsPerPixel + 7) / 8;

    if (BeginWrite(header) < 0) {
        file->Close(1);
        return SetStatus(ImageErrorBadContent);
    }
    EImageError detail = WalkBands(
        header, progress, [&] { return BeginBandWrite(header); }, [&] { return EndBandWrite(header); },
        [&](uint8_t* rows, const BandDescriptor& d, GQRect rect, ChannelMask mask) -> EImageError {
            // The source fills the same buffer that WriteBandRows then takes through
            // header.rowBuffer, so the read has to come first.
            if (source->ReadRect(rows, d.bytesPerRow, &rect, mask, 1) != 0)
                return ImageErrorSourceRead;
            int16_t result = WriteBandRows(header);
            if (result < 0)
                return result == kRowBandCancelled ? ImageErrorCancelled : ImageErrorBadContent;
            return ImageErrorNone;
        });
    // Also called after a failed walk, and before the close, since the header still uses the open
    // file.
    int16_t end = EndWrite(header);
    if (detail == ImageErrorNone && end != 0)
        detail = ImageErrorBadContent;
    // Only a complete file replaces the earlier one.
    if (!file->Close(detail == ImageErrorNone ? 0 : 1) && detail == ImageErrorNone)
        detail = ImageErrorWrite;
    return SetStatus(detail);
}

int GQXOldImageDocFile::LoadThumbnail()
{
    // Marked before anything can fail, so a failed attempt counts as tried. The old image goes
    // first as well, so after a failure no earlier thumbnail remains.
    SetThumbnailTried();
    ReleaseLoadedImage();
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    // Files with the Exif TIFF code try their Exif thumbnail first and fall through to the reduced
    // image when there is none.
    if (GetFormatId() == 0x10018 && LoadExifThumbnail()) {
        file->Close(0);
        return SetStatus(ImageErrorNone);
    }
    BandDescriptor d;
    platform::MovableBlock* block = nullptr;
    int found = LoadReducedImage(*file, d, block);
    file->Close(0);
    if (!found || !block)
        return SetStatus(ImageErrorBadContent);
    struct Free {
        void operator()(platform::MovableBlock* b) const { platform::BlockFree(b); }
    };
    // From here on every return frees the block.
    std::unique_ptr<platform::MovableBlock, Free> owned(block);
    if (d.bitsPerPixel != 24 && d.bitsPerPixel != 8)
        return SetStatus(ImageErrorUnsupported);
    auto* image = new (std::nothrow) GQXMemoryImage();
    if (!image)
        return SetStatus(ImageErrorNoMemory);
    std::unique_ptr<GQXMemoryImage> holder(image);
    // The thumbnail is RGB even when the reduced picture is gray.
    if (image->Create(ModeRGB, d.width, d.height, nullptr) != 0)
        return SetStatus(ImageErrorThumbnailImage);
    // Nothing may return between the lock and BlockUnlock, so the outcome is carried in result and
    // tested afterwards.
    auto* rows = static_cast<uint8_t*>(platform::BlockLock(block));
    GQRect rect {0, 0, d.width, d.height};
    int result;
    if (d.bitsPerPixel == 24) {
        result = image->WriteRect(rows, int32_t(d.width) * 3, &rect, ChannelsRGB, 1, 0);
    } else {
        // Lets 8-bit gray rows be written into the RGB image; it is gone before the image is
        // handed over.
        GQXModeChangedImage gray;
        result = gray.Attach(image, ModeGray, nullptr, DitherThreshold);
        if (result == 0)
            result = gray.WriteRect(rows, d.width, &rect, ChannelsGray, 1, 0);
    }
    platform::BlockUnlock(block);
    if (result != 0)
        return SetStatus(ImageErrorThumbnailImage);
    SetLoadedImage(holder.release());
    return SetStatus(ImageErrorNone);
}
