// Reading: the headers and palette, then the rows in chunks, turned the
// right way up and converted into the image's own layout.
#include "bmplayout.h"
#include "gqxbmpimagedocfile.h"
#include "pixelspermetre.h"

#include "framework/files/gqxfile.h"
#include "framework/progress/gqxprogress.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/views/gqxflipimage.h"
#include "platform/system/littleendian.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

using platform::GetLe16;
using platform::GetLe32;

namespace {

// Positions handed to Seek are signed 32-bit.
constexpr uint32_t kMaxPosition = 0x7FFFFFFF;

// The result must equal the count, so a short read at the end of the file fails just as an error
// does.
bool ReadExactly(GQXFile& file, uint8_t* buffer, uint32_t count)
{
    return file.Read(buffer, count) == int32_t(count);
}

// The limit is checked before the cast, since a position above 0x7FFFFFFF would turn negative as
// int32_t. The position reached must also be the one asked for.
bool SeekExactly(GQXFile& file, uint32_t position)
{
    return position <= kMaxPosition && file.SeekTo(int32_t(position)) == position;
}

// One file row into the image's row layout.
void ConvertRow(const uint8_t* in, uint8_t* out, int width, uint16_t bits, bool indexed, bool inverted,
                const GQPalette* gray)
{
    switch (bits) {
    case 24:
    case 32: {
        const int step = bits / 8;
        for (int x = 0; x < width; ++x, in += step, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        break;
    }
    case 1: {
        if (indexed) { // one index per pixel, as for the deeper palettes
            // The highest bit is the leftmost pixel: x = 9 takes byte 1 and shifts it by 6.
            for (int x = 0; x < width; ++x)
                out[x] = uint8_t(in[x / 8] >> (7 - x % 8) & 1);
            break;
        }
        // Bilevel stays packed, eight pixels to a byte, so a width of 10 takes 2 bytes. Inverting
        // makes a set bit mean white whichever way round the file's palette was.
        const int n = (width + 7) / 8;
        for (int i = 0; i < n; ++i)
            out[i] = inverted ? uint8_t(~in[i]) : in[i];
        break;
    }
    default: // 4 and 8: an index, or for Gray the entry's level
        for (int x = 0; x < width; ++x) {
            // At 4 bits the left pixel is in the high half: x = 2 takes in[1] >> 4, x = 3 takes
            // in[1] & 0x0F. Red alone is enough for Gray, as its palette entries have three equal
            // parts.
            uint8_t index = bits == 8 ? in[x] : uint8_t(x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4);
            out[x] = gray ? gray->Entry(index).red : index;
        }
        break;
    }
}

} // namespace

// Size, mode and layout are stored after the last check, though the palette and invertedBilevel_
// may already have changed when a later check fails. The file is left open on every return;
// ReadImageHeader closes it.
EImageError GQXBMPImageDocFile::ReadHeaderFields(GQXFile& file)
{
    const bool memory = file.IsMemoryFile() != 0;
    uint8_t head[bmp::kFileHeaderSize];
    uint32_t infoStart = 0;
    // A file in memory starts at the info header, without the 14-byte file header and its pixel
    // offset.
    if (!memory) {
        if (!ReadExactly(file, head, sizeof head) || GetLe16(head) != bmp::kFileMagic)
            return ImageErrorBadContent;
        infoStart = bmp::kFileHeaderSize;
    }
    uint8_t info[bmp::kInfoHeaderSize];
    if (!ReadExactly(file, info, sizeof info))
        return ImageErrorBadContent;
    const uint32_t infoSize = GetLe32(info);
    const auto width = int32_t(GetLe32(info + 4));
    const auto height = int32_t(GetLe32(info + 8));
    const uint16_t planes = GetLe16(info + 12);
    const uint16_t bits = GetLe16(info + 14);
    const uint32_t compression = GetLe32(info + 16);
    // A header smaller than its own fields is no bitmap of ours; a larger one
    // (later versions) is read as its first 40 bytes.
    if (infoSize < bmp::kInfoHeaderSize || infoSize > kMaxPosition - infoStart)
        return ImageErrorBadContent;
    // Plane counts 0 and 1 both pass. Compressed rows are refused because ReadRows relies on a
    // fixed row length.
    if (planes > 1 || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return ImageErrorBadContent;
    // Negative heights store the top row first; int32 minimum has no magnitude.
    if (width < 1 || width > bmp::kMaxSide || height == 0 || height < -bmp::kMaxSide || height > bmp::kMaxSide)
        return ImageErrorBadContent;
    const int32_t rows = std::abs(height);

    const uint16_t xDpi = DpiFromPixelsPerMetre(int32_t(GetLe32(info + 24)));
    const uint16_t yDpi = DpiFromPixelsPerMetre(int32_t(GetLe32(info + 28)));
    ColourMode mode = bits == 1 ? ModeBilevel : bits >= 24 ? ModeRGB : ModeGray;
    SetPalette(nullptr);

    // The sum cannot overflow, as infoSize was held to kMaxPosition - infoStart above. Using
    // infoSize also skips the extra fields of a larger header.
    const uint32_t paletteStart = infoStart + infoSize;
    uint32_t entries = 0;
    invertedBilevel_ = false;
    if (bits == 4 || bits == 8) {
        // The whole table, whatever the header's colour count says.
        entries = bits == 4 ? 16 : 256;
        std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[entries * bmp::kPaletteEntrySize]);
        std::unique_ptr<GQPalette> palette(GQPalette::Make(int(entries)));
        if (!table || !palette)
            return ImageErrorNoMemory;
        if (!SeekExactly(file, paletteStart) ||
            !ReadExactly(file, table.get(), entries * bmp::kPaletteEntrySize))
            return ImageErrorBadContent;
        // One coloured entry is enough to make the picture Indexed. Gray levels need not ascend,
        // since ConvertRow looks each one up.
        bool allGray = true;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = table.get() + i * bmp::kPaletteEntrySize;
            palette->SetEntry(int(i), e[2], e[1], e[0]);
            allGray = allGray && e[0] == e[1] && e[1] == e[2];
        }
        mode = allGray ? ModeGray : ModeIndexed;
        SetPalette(std::move(palette));
    } else if (bits == 1) {
        entries = 2;
        uint8_t table[2 * bmp::kPaletteEntrySize];
        if (!SeekExactly(file, paletteStart) || !ReadExactly(file, table, sizeof table))
            return ImageErrorBadContent;
        // Black and white either way round is Bilevel; any other two colours
        // are kept as an Indexed picture of two entries.
        auto is = [&](int entry, uint8_t level) {
            const uint8_t* e = table + entry * bmp::kPaletteEntrySize;
            return e[0] == level && e[1] == level && e[2] == level;
        };
        // True for white at 0 and black at 1; ConvertRow then flips the bits. Black at 0 and white
        // at 1 needs neither a flip nor a palette.
        invertedBilevel_ = is(0, 255) && is(1, 0);
        if (!invertedBilevel_ && !(is(0, 0) && is(1, 255))) {
            std::unique_ptr<GQPalette> palette(GQPalette::Make(2));
            if (!palette)
                return ImageErrorNoMemory;
            for (int i = 0; i < 2; ++i) {
                const uint8_t* e = table + i * bmp::kPaletteEntrySize;
                palette->SetEntry(i, e[2], e[1], e[0]);
            }
            mode = ModeIndexed;
            SetPalette(std::move(palette));
        }
    }

    // In memory the pixels follow the palette directly: an 8-bit picture with a 40-byte header
    // starts at 40 + 256 * 4 = 1064. On disk the offset in the file header counts, which may leave
    // a gap after the palette.
    uint64_t offset = memory ? uint64_t(paletteStart) + entries * bmp::kPaletteEntrySize : GetLe32(head + 10);
    if (offset > kMaxPosition)
        return ImageErrorBadContent;
    SetHeader(uint16_t(width), uint16_t(rows), mode, xDpi, yDpi);
    bitsPerPixel_ = bits;
    bytesPerRow_ = bmp::RowBytes(bits, uint32_t(width));
    pixelOffset_ = uint32_t(offset);
    topDown_ = height < 0;
    return ImageErrorNone;
}

// Opens the file just for the header and closes it again, so ReadImage has to reopen it for the
// rows. A header already read costs no file access.
int GQXBMPImageDocFile::ReadImageHeader(GQXUIContext*)
{
    if (IsHeaderRead())
        return SetStatus(ImageErrorNone);
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    EImageError detail = ReadHeaderFields(*file);
    file->Close(0);
    return SetStatus(detail);
}

// Needs the fields set by ReadHeaderFields. Rows go to target chunk by chunk, so after an error or
// a cancel it keeps those already written.
EImageError GQXBMPImageDocFile::ReadRows(GQXFile& file, GQXImage& target, GQXUIContext* context)
{
    GQXProgress progress(context);
    const int width = Width(), height = Height();
    const auto mode = ColourMode(ColorMode());
    const ChannelMask channels = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
    // Bytes per row in the image, without the file's padding: at width 10, 30 for RGB, 2 for
    // Bilevel and 10 for Gray or Indexed.
    const int32_t imageRow = mode == ModeRGB ? 3 * width : mode == ModeBilevel ? (width + 7) / 8 : width;
    std::unique_ptr<uint8_t[]> fileRows(new (std::nothrow) uint8_t[std::size_t(bmp::kChunkRows) * bytesPerRow_]);
    std::unique_ptr<uint8_t[]> imageRows(new (std::nothrow) uint8_t[std::size_t(bmp::kChunkRows) * imageRow]);
    if (!fileRows || !imageRows)
        return ImageErrorNoMemory;

    // Bottom-up files fill the image from its last row through a flipped view.
    GQXFlipImage flipped;
    GQXImage* rowsTarget = &target;
    if (!topDown_) {
        if (flipped.Attach(&target) != 0)
            return ImageErrorNoMemory;
        rowsTarget = &flipped;
    }
    if (!SeekExactly(file, pixelOffset_))
        return ImageErrorBadContent;
    // Indexed rows keep their indices, so just Gray passes its palette on for the lookup.
    const GQPalette* gray = mode == ModeGray && bitsPerPixel_ <= 8 ? GetPalette() : nullptr;
    for (int done = 0; done < height;) {
        const int n = std::min(bmp::kChunkRows, height - done);
        if (!ReadExactly(file, fileRows.get(), uint32_t(n) * bytesPerRow_))
            return ImageErrorBadContent;
        for (int i = 0; i < n; ++i)
            ConvertRow(fileRows.get() + std::size_t(i) * bytesPerRow_, imageRows.get() + std::size_t(i) * imageRow,
                       width, bitsPerPixel_, mode == ModeIndexed, invertedBilevel_, gray);
        GQRect rect {0, int16_t(done), int16_t(width), int16_t(done + n)};
        if (rowsTarget->WriteRect(imageRows.get(), imageRow, &rect, channels, 1, 0) != 0)
            return ImageErrorTargetRefused;
        done += n;
        progress.SetPos(int(int64_t(done) * 100 / height));
        if (progress.IsCancelled())
            return ImageErrorCancelled;
    }
    return ImageErrorNone;
}

int GQXBMPImageDocFile::ReadImage(GQXImage* target, GQXUIContext* context)
{
    if (!target)
        return SetStatus(ImageErrorBadContent);
    GQXFile* file = GetFile();
    // The header read comes before the Open below, since ReadImageHeader opens and closes the same
    // file.
    if (!IsHeaderRead()) {
        int result = ReadHeader(context);
        if (result != 0)
            return result;
    }
    if (!file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    EImageError detail = ReadRows(*file, *target, context);
    file->Close(0);
    return SetStatus(detail);
}
