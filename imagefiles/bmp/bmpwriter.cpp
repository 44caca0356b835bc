// Writing: the headers and palette chosen by the picture's mode, then the
// rows from the bottom of the picture up, through a temporary file that
// replaces the old one only when everything was written.
#include "bmplayout.h"
#include "gqxbmpimagedocfile.h"
#include "pixelspermetre.h"

#include "framework/files/gqxfile.h"
#include "framework/progress/gqxprogress.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/views/gqxflipimage.h"
#include "platform/system/littleendian.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

using platform::PutLe16;
using platform::PutLe32;

namespace {

bool WriteExactly(GQXFile& file, const uint8_t* bytes, uint32_t count)
{
    return file.Write(bytes, count) == int32_t(count);
}

// One image row into a file row (padding left as it is: zero).
void ConvertRow(const uint8_t* in, uint8_t* out, int width, uint16_t bits, int32_t imageRow)
{
    switch (bits) {
    case 24:
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        break;
    case 4:
        // Two indices share a byte, the left one high: indices 3 and 10 give 0x3A. An odd width
        // leaves the last low half 0.
        for (int x = 0; x < width; x += 2)
            out[x / 2] = uint8_t((in[x] & 0x0F) << 4 | (x + 1 < width ? in[x + 1] & 0x0F : 0));
        break;
    default: // 1 and 8: the bytes as they are
        // imageRow may be shorter than the file row: at width 10, Bilevel copies 2 bytes of a
        // 4-byte row and Gray 10 of 12.
        std::copy(in, in + imageRow, out);
        break;
    }
}

} // namespace

// Picks the depth, builds the palette and writes both headers and the table in file order.
// WriteRows must call it first, as the fields set at the end size its buffers and steer
// ConvertRow.
EImageError GQXBMPImageDocFile::WriteHeaders(GQXFile& file, GQXImage& source)
{
    const ColourMode mode = source.Mode();
    const GQPalette* palette = source.Palette();
    uint16_t bits;
    uint32_t entries;
    if (mode == ModeRGB) {
        bits = 24;
        entries = 0;
    } else if (mode == ModeBilevel) {
        bits = 1;
        entries = 2;
    } else if (mode == ModeIndexed && palette && palette->Count() == 16) {
        // Exactly 16 entries allow 4 bits; an Indexed picture of any other size, even 2 colours,
        // goes to 8 bits, as does Gray.
        bits = 4;
        entries = 16;
    } else {
        bits = 8;
        entries = 256;
    }
    std::vector<uint8_t> table;
    try {
        table.assign(entries * bmp::kPaletteEntrySize, 0);
    } catch (const std::bad_alloc&) {
        return ImageErrorNoMemory;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t* e = table.data() + i * bmp::kPaletteEntrySize;
        GQColour c;
        // Bilevel gets black and white, Gray the ramp 0 to 255; the picture's own palette is not
        // consulted for these. For Indexed the bound check matters: a palette of 100 colours still
        // writes 256 entries.
        if (mode == ModeBilevel || mode == ModeGray)
            c.red = c.green = c.blue = uint8_t(mode == ModeBilevel ? i * 255 : i);
        else if (palette && int(i) < palette->Count())
            c = palette->Entry(int(i));
        e[0] = c.blue;
        e[1] = c.green;
        e[2] = c.red;
    }

    const bool memory = file.IsMemoryFile() != 0;
    const uint32_t width = uint32_t(source.Width()), height = uint32_t(source.Height());
    // Where the pixels start: on disk 54 for RGB, 62 for Bilevel, 118 for 4 bits and 1078 for 8
    // bits; in memory 14 less.
    const uint32_t offset = bmp::kInfoHeaderSize + entries * bmp::kPaletteEntrySize + (memory ? 0 : bmp::kFileHeaderSize);
    const uint32_t rowBytes = bmp::RowBytes(bits, width);
    const uint32_t imageSize = rowBytes * height; // at most 98,304 x 32,767: fits
    if (!memory) {
        uint8_t head[bmp::kFileHeaderSize] {};
        PutLe16(head, bmp::kFileMagic);
        PutLe32(head + 2, imageSize + offset);
        PutLe32(head + 10, offset);
        if (!WriteExactly(file, head, sizeof head))
            return ImageErrorBadContent;
    }
    // A resolution set on this object wins over the picture's own; 0 counts as not set.
    const int32_t ppmX = PixelsPerMetreFromDpi(XResolution() ? XResolution() : source.Resolution());
    const int32_t ppmY = PixelsPerMetreFromDpi(YResolution() ? YResolution() : source.Resolution());
    uint8_t info[bmp::kInfoHeaderSize] {};
    PutLe32(info, bmp::kInfoHeaderSize);
    PutLe32(info + 4, width);
    PutLe32(info + 8, height); // positive: bottom row first
    PutLe16(info + 12, 1);
    PutLe16(info + 14, bits);
    PutLe32(info + 20, imageSize);
    PutLe32(info + 24, uint32_t(ppmX));
    PutLe32(info + 28, uint32_t(ppmY));
    PutLe32(info + 32, entries);
    if (!WriteExactly(file, info, sizeof info) || !WriteExactly(file, table.data(), uint32_t(table.size())))
        return ImageErrorBadContent;
    // The same fields ReadHeaderFields fills, now describing the file just begun. topDown_ is
    // false to match the positive height.
    bitsPerPixel_ = bits;
    bytesPerRow_ = rowBytes;
    pixelOffset_ = offset;
    topDown_ = false;
    return ImageErrorNone;
}

// An error or a cancel returns at once with the file half written; WriteImage then passes the
// failure to Close.
EImageError GQXBMPImageDocFile::WriteRows(GQXFile& file, GQXImage& source, GQXUIContext* context)
{
    GQXProgress progress(context);
    EImageError detail = WriteHeaders(file, source);
    if (detail != ImageErrorNone)
        return detail;
    const int width = source.Width(), height = source.Height();
    const ColourMode mode = source.Mode();
    const ChannelMask channels = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
    const int32_t imageRow = mode == ModeRGB ? 3 * width : mode == ModeBilevel ? (width + 7) / 8 : width;
    std::unique_ptr<uint8_t[]> imageRows(new (std::nothrow) uint8_t[std::size_t(bmp::kChunkRows) * imageRow]);
    // The trailing parentheses zero the buffer. ConvertRow does not touch the padding, so it stays
    // 0 in every chunk; at 24 bits and width 5 that is the last byte of each 16-byte row.
    std::unique_ptr<uint8_t[]> fileRows(new (std::nothrow) uint8_t[std::size_t(bmp::kChunkRows) * bytesPerRow_]());
    if (!imageRows || !fileRows)
        return ImageErrorNoMemory;
    // The file's first row is the picture's last.
    GQXFlipImage flipped;
    if (flipped.Attach(&source) != 0)
        return ImageErrorNoMemory;
    for (int done = 0; done < height;) {
        // The last chunk takes what is left: 70 rows go as 32, 32 and 6.
        const int n = std::min(bmp::kChunkRows, height - done);
        GQRect rect {0, int16_t(done), int16_t(width), int16_t(done + n)};
        if (flipped.ReadRect(imageRows.get(), imageRow, &rect, channels, 1) != 0)
            return ImageErrorTargetRefused;
        for (int i = 0; i < n; ++i)
            ConvertRow(imageRows.get() + std::size_t(i) * imageRow, fileRows.get() + std::size_t(i) * bytesPerRow_,
                       width, bitsPerPixel_, imageRow);
        if (!WriteExactly(file, fileRows.get(), uint32_t(n) * bytesPerRow_))
            return ImageErrorBadContent;
        done += n;
        progress.SetPos(int(int64_t(done) * 100 / height));
        if (progress.IsCancelled())
            return ImageErrorCancelled;
    }
    return ImageErrorNone;
}

int GQXBMPImageDocFile::WriteImage(GQXImage* source, GQXUIContext* context)
{
    if (!source || source->Width() < 1 || source->Height() < 1)
        return SetStatus(ImageErrorBadContent);
    // Asked just for its yes or no; stored is not used. Refusing here, before the Open, leaves an
    // existing file alone.
    uint32_t stored;
    if (GetWritableMode(uint32_t(source->Mode()), stored) == 0)
        return SetStatus(ImageErrorUnsupported);
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kCreate | GQXFile::kReplace | GQXFile::kReadWrite))
        return SetStatus(ImageErrorOpen);
    EImageError detail = WriteRows(*file, *source, context);
    // The new file replaces the old one only when it is whole.
    if (!file->Close(detail != ImageErrorNone) && detail == ImageErrorNone)
        detail = ImageErrorBadContent;
    // The first error is the one reported; a failed Close counts only when the rows went through.
    return SetStatus(detail);
}
