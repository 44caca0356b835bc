/*
 * Moves 24-bit pictures between bitmaps and codec streams. Each operation joins a byte channel,
 * over memory or a file, to a small row callback that the codec calls for the picture's shape or
 * for row addresses, so rows pass without a buffer of this code's own unless sharpening needs a
 * copy. The callbacks find their context by casting the codec's pointer back to the enclosing
 * struct. Codec calls hold the shared codec lock, while the set-up before them does not.
 */
#include "picturecodec.h"

#include "codeclock.h"
#include "dibblock.h"
#include "filejpio.h"
#include "memoryjpio.h"

#include "platform/files/fileexception.h"
#include "platform/system/memory.h"
#include "platform/system/memoryexception.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace nvq {

namespace {

// Places decoded rows into a bitmap, after checking that the stream fits it.
struct DibRows {
    // Must stay the first member: DibRowsProc casts the JpRowSink pointer back to the whole
    // DibRows.
    JpRowSink sink;
    std::uint8_t* bits;
    std::size_t stride;
    std::int32_t width, height;
};

int DibRowsProc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* d = reinterpret_cast<DibRows*>(self);
    // Answering 0 here refuses the stream before any row address is given out, so a picture of
    // another size never reaches the caller's bits. A negative biHeight matches no stream either.
    if (op == kJpRowStart)
        return band->width == d->width && band->height == d->height && band->components == 3 &&
               band->pixelSize == 3;
    if (op == kJpRowSink) {
        // Guards the address computed next: with height 10, row 9 is the last one that has memory
        // behind it.
        if (band->top >= d->height)
            return 0;
        *row = d->bits + band->top * d->stride;
    }
    return 1;
}

// Hands the encoder the bitmap's rows in memory order.
struct DibSource {
    // First member for the same reason as in DibRows: the callback casts from it.
    JpRowSource src;
    std::uint8_t* bits;
    std::int32_t stride;
};

int DibSourceProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* s = reinterpret_cast<DibSource*>(self);
    if (op == kJpRowSource) {
        // The codec must step by the bitmap's padded row length, and the address skips 3 bytes for
        // each pixel left of the band.
        band->stride = s->stride;
        *row = s->bits + std::size_t(band->top) * std::size_t(s->stride) + 3 * std::size_t(band->left);
    }
    return 1;
}

} // namespace

namespace {

struct ShapeProbe {
    JpRowSink sink;
    StreamShape* shape;
};

int ProbeShape(JpRowSink* self, JpImageDesc* band, std::uint8_t**, int op)
{
    if (op == kJpRowStart)
        *reinterpret_cast<ShapeProbe*>(self)->shape = StreamShape{band->width, band->height, band->components};
    // Refusing at the start ends the decode once the shape has been noted.
    return 0; // nothing more is wanted
}

} // namespace

bool ProbeStream(const void* stream, std::uint32_t size, int scheme, bool readHeader, StreamShape& shape)
{
    // Cleared first, so old values in the caller's struct cannot pass for an answer when the codec
    // never reaches the callback.
    shape = StreamShape{};
    MemoryJpIo reader = MakeMemoryJpIo(stream, size);
    ShapeProbe probe{{ProbeShape}, &shape};
    JpDecodeParams params{nullptr, 0, readHeader, scheme};
    {
        std::lock_guard<std::mutex> lock(CodecLock());
        // The return code is ignored because the callback refuses even a good stream; whether the
        // shape was filled in decides instead.
        JP_DeCompressExt2(&probe.sink, &reader.io, &params, nullptr, nullptr);
    }
    // The codec refuses a stream far too short for the picture it announces
    // (streamlength.h) before it tells the size.
    return shape.width > 0 && shape.height > 0;
}

bool DecodeIntoDib(const void* stream, std::uint32_t size, int scheme, bool readHeader, BitmapInfo* dib,
                   NvqProgressProc progress, void* user, int sharpen)
{
    MemoryJpIo reader = MakeMemoryJpIo(stream, size);
    const BitmapInfoHeader& h = dib->bmiHeader;
    if (h.biBitCount != 24)
        return false;
    DibRows rows{{DibRowsProc}, DibBits(dib), static_cast<std::size_t>(DibStride(24, std::uint64_t(h.biWidth))),
                 h.biWidth, h.biHeight};
    JpDecodeParams params{user, sharpen, readHeader, scheme};
    // Held until the function returns, so the progress callback runs under the lock too.
    std::lock_guard<std::mutex> lock(CodecLock());
    return JP_DeCompressExt(&rows.sink, &reader.io, &params, nullptr, progress) == 1;
}

StreamSettings SettingsForMethod(int method, int quality)
{
    // Squeezes quality 0..100 into 80..100 with integer division: 50 gives 90, and so does 54.
    // Every other method number takes the plain settings below, with the quality unchanged.
    if (method == 4) {
        int q = quality / 5 + 80;
        return StreamSettings{{q, q, q}, 2, 4, 2, true};
    }
    return StreamSettings{{quality, quality, quality}, 0, 2, 0, false};
}

// The same settings as SettingsForMethod(3, 95).
StreamSettings ThumbnailSettings() { return StreamSettings{{95, 95, 95}, 0, 2, 0, false}; }

bool EncodeDibToFile(const BitmapInfoHeader& header, std::uint8_t* bits, const StreamSettings& settings,
                     platform::File& file, std::uint32_t* written, NvqProgressProc progress, void* user, int sharpen)
{
    // Width and height go into 16-bit fields below, where 65536 would wrap to 0. Bitmaps with a
    // negative height are refused as well, and *written is left untouched.
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > 0xFFFF || header.biHeight > 0xFFFF)
        return false;
    const auto stride = static_cast<std::int32_t>(DibStride(24, std::uint64_t(header.biWidth)));
    // Sharpening works on a copy: the caller's picture stays as it was.
    std::uint8_t* source = bits;
    std::size_t bytes = std::size_t(stride) * std::size_t(header.biHeight);
    // The deleter returns the memory through the platform allocator on every way out, exceptions
    // included.
    std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)> copy(nullptr, [](std::uint8_t* p) { platform::Release(p); });
    if (sharpen != 0) {
        copy.reset(static_cast<std::uint8_t*>(platform::Allocate(bytes)));
        if (!copy)
            throw platform::MemoryException();
        std::memcpy(copy.get(), bits, bytes);
        source = copy.get();
    }
    DibSource src{{DibSourceProc}, source, stride};
    // The rectangle 0, 0, width, height covers the whole picture; the buffer stays null because
    // DibSourceProc supplies each row's address.
    JpImageDesc desc{3, stride, 3, 1, std::uint16_t(header.biWidth), std::uint16_t(header.biHeight),
                     0, 0, std::uint16_t(header.biWidth), std::uint16_t(header.biHeight), nullptr};
    // The parameters take a pointer to writable ints, while the settings are const; this local
    // array has to live until the codec call is over.
    int qualities[3] = {settings.qualities[0], settings.qualities[1], settings.qualities[2]};
    JpEncodeParams params{};
    params.user = user;
    params.qualities = qualities;
    params.tableSet = settings.tableSet;
    params.scheme = settings.scheme;
    params.entropy = settings.entropy;
    params.writeHeader = settings.writeHeader;
    params.sharpen = sharpen;
    FileJpIo writer = MakeFileJpIo(file);
    // The stream may begin in the middle of a container, so its length is the distance moved from
    // here. It is reported even when the codec fails.
    std::uint64_t start = file.GetPosition();
    int result;
    {
        std::lock_guard<std::mutex> lock(CodecLock());
        result = JP_CompressExt(&src.src, &desc, &params, &writer.io, nullptr, progress);
    }
    *written = static_cast<std::uint32_t>(file.GetPosition() - start);
    return result == 1;
}

} // namespace nvq
