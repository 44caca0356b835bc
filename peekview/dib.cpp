/*
 * Checks, measures, draws and builds device-independent bitmaps held in one memory block: header,
 * optional masks, colour table, then pixels. ReadLayout turns either kind of header into a Layout,
 * from which every offset and size is derived. DibIsWellFormed passes it the real block size; the
 * other readers go through LayoutOf, which sets no limit, so a block from outside has to pass
 * DibIsWellFormed first. For drawing, ToImage converts the wanted part to a 32-bit QImage.
 */
#include "dib.h"

#include "platform/system/memoryexception.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <bit>
#include <cstring>
#include <limits>

namespace peekview {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;

// Assembled from single bytes, so the fields are read as little-endian and need no alignment.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p)
{
    // The top byte is widened to unsigned before the shift; as an int, a value of 0x80 or more
    // would reach the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Everything the functions need to know of a bitmap, read from its header.
struct Layout {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // rows
    // A negative height in the header means the first stored row is the top one; height itself is
    // kept positive.
    bool topDown = false;
    unsigned planes = 0;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[3] = {};
    std::uint64_t masksSize = 0; // masks stored between header and table
    std::uint64_t usedColours = 0;
    std::uint32_t tableCount = 0;
    std::uint64_t tableEntry = 4;
    // tableEntry is 64 bits wide, so the product can't overflow even for a huge colour count in a
    // bad header.
    std::uint64_t TableSize() const { return tableCount * tableEntry; }
    std::uint64_t PixelsOffset() const { return headerSize + masksSize + TableSize(); }
    std::uint64_t Stride() const { return DibStride(bits, static_cast<std::uint64_t>(width)); }
};

// Reads the header at p, of which available bytes may be read; false when
// even the header does not fit.
bool ReadLayout(const std::uint8_t* p, std::uint64_t available, Layout& l)
{
    if (available < 4)
        return false;
    // The size field comes first and decides which of the two header forms follows.
    l.headerSize = U32(p);
    if (l.headerSize == kCoreHeaderSize) {
        if (available < kCoreHeaderSize)
            return false;
        l.width = U16(p + 4);
        l.height = U16(p + 6);
        l.planes = U16(p + 8);
        l.bits = U16(p + 10);
        l.tableEntry = 3;
        // The short header has no colour count, so the table is always full: 256 entries of 3
        // bytes, 768 in all, at 8 bits. Deeper pictures have none.
        l.tableCount = l.bits <= 8 ? 1u << l.bits : 0;
        return true;
    }
    if (l.headerSize < kInfoHeaderSize || available < l.headerSize)
        return false;
    l.width = static_cast<std::int32_t>(U32(p + 4));
    // Widened before the sign is dropped, because -2147483648 has no positive counterpart in 32
    // bits.
    std::int64_t height = static_cast<std::int32_t>(U32(p + 8));
    l.topDown = height < 0;
    l.height = height < 0 ? -height : height;
    l.planes = U16(p + 12);
    l.bits = U16(p + 14);
    l.compression = U32(p + 16);
    l.usedColours = U32(p + 32);
    // Zero used colours means a full table up to 8 bits and none above. A nonzero count also holds
    // for deeper pictures, whose table isn't needed for the pixels but still lies in front of
    // them.
    l.tableCount = l.usedColours ? static_cast<std::uint32_t>(l.usedColours) : l.bits <= 8 ? 1u << l.bits : 0;
    if (l.compression == kBitFields) {
        // The masks start at byte 40 in either case. After a 40-byte header they are extra data
        // that pushes the table back by 12 bytes; with a longer header masksSize stays 0.
        const std::uint8_t* m = p + kInfoHeaderSize;
        if (l.headerSize == kInfoHeaderSize) {
            l.masksSize = 12;
            if (available < kInfoHeaderSize + 12)
                return false;
        }
        for (int i = 0; i < 3; ++i)
            l.masks[i] = U32(m + 4 * i);
    } else if (l.bits == 16) {
        // Without explicit masks, 16-bit pixels hold five bits for each channel, with the top bit
        // unused.
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (l.bits == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
    }
    return true;
}

// Drops ReadLayout's result and gives it no limit, so the caller must know that the whole header
// is readable.
Layout LayoutOf(const void* header)
{
    Layout l;
    ReadLayout(static_cast<const std::uint8_t*>(header), std::numeric_limits<std::uint64_t>::max(), l);
    return l;
}

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    int operator()(std::uint32_t v) const
    {
        if (!max)
            return 0;
        return static_cast<int>((std::uint64_t((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// The part source of the bitmap as an RGB image.
QImage ToImage(const std::uint8_t* base, const Layout& l, const QRect& source)
{
    QImage image(source.size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QList<QRgb> table;
    DibPalette(base, table);
    const std::uint8_t* pixels = base + l.PixelsOffset();
    const std::uint64_t stride = l.Stride();
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
    const int x0 = source.left();
    for (int y = 0; y < source.height(); ++y) {
        std::int64_t row = source.top() + y;
        // Bottom-up bitmaps store the last row first: with 10 rows, picture row 0 is stored row 9.
        std::int64_t stored = l.topDown ? row : l.height - 1 - row;
        const std::uint8_t* in = pixels + static_cast<std::uint64_t>(stored) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int w = source.width();
        switch (l.bits) {
        case 24:
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = in + 3 * std::size_t(x0 + x);
                // Pixels are stored as blue, green, red.
                out[x] = qRgb(p[2], p[1], p[0]);
            }
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = U32(in + 4 * std::size_t(x0 + x));
                out[x] = l.compression == kBitFields ? qRgb(red(v), green(v), blue(v))
                                                     : qRgb(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
            }
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = U16(in + 2 * std::size_t(x0 + x));
                out[x] = qRgb(red(v), green(v), blue(v));
            }
            break;
        default: { // 1, 4, 8 bits through the table
            const unsigned bits = l.bits;
            const unsigned perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < w; ++x) {
                std::size_t i = std::size_t(x0 + x);
                // The leftmost pixel sits in the highest bits of its byte. At 1 bit, pixel 10 is
                // in byte 1 and is shifted down by 7 - 2 = 5.
                unsigned shift = (perByte - 1 - i % perByte) * bits;
                unsigned index = in[i / perByte] >> shift & mask;
                // The table may be shorter than the pixel depth allows, so an index past its end
                // is drawn black.
                out[x] = index < static_cast<unsigned>(table.size()) ? table[index] : qRgb(0, 0, 0);
            }
        }
        }
    }
    return image;
}

} // namespace

// Accepts a block only if its header is consistent and the header, table and all rows fit inside
// it. A larger block is fine. The block is unlocked again on every path on which the lock
// succeeded.
bool DibIsWellFormed(HDIB block)
{
    const std::uint64_t size = platform::BlockSize(block);
    auto* p = static_cast<const std::uint8_t*>(platform::BlockLock(block));
    if (!p)
        return false;
    Layout l;
    bool ok = ReadLayout(p, size, l) && l.planes == 1 && l.width > 0 && l.height > 0;
    if (ok) {
        switch (l.bits) {
        case 1: case 4: case 8: case 24:
            ok = l.compression == kRgb;
            break;
        case 16: case 32:
            ok = l.headerSize != kCoreHeaderSize && (l.compression == kRgb || l.compression == kBitFields);
            break;
        default:
            ok = false;
        }
    }
    // Evaluated only once bits is a supported depth. The shift is done in 64 bits because a depth
    // of 32 would overflow a 32-bit one.
    ok = ok && l.usedColours <= (std::uint64_t(1) << l.bits);
    if (ok) {
        // Every figure stays far below 2^64: width and rows below 2^32, 32 bits a pixel.
        std::uint64_t end = l.PixelsOffset() + l.Stride() * static_cast<std::uint64_t>(l.height);
        ok = end <= size;
    }
    platform::BlockUnlock(block);
    return ok;
}

std::int64_t DibPixelWidth(const void* header) { return LayoutOf(header).width; }
std::int64_t DibPixelHeight(const void* header) { return LayoutOf(header).height; }
std::uint32_t DibTableCount(const void* header) { return LayoutOf(header).tableCount; }
std::uint64_t DibTableSize(const void* header) { return LayoutOf(header).TableSize(); }

std::uint8_t* DibPixels(void* header)
{
    return static_cast<std::uint8_t*>(header) + LayoutOf(header).PixelsOffset();
}

const std::uint8_t* DibPixels(const void* header)
{
    return static_cast<const std::uint8_t*>(header) + LayoutOf(header).PixelsOffset();
}

// Returns false with an emptied palette when the bitmap has no table. Entries are 3 or 4 bytes
// long, but both begin with blue, green, red.
bool DibPalette(const void* header, QList<QRgb>& palette)
{
    Layout l = LayoutOf(header);
    palette.clear();
    if (l.tableCount == 0)
        return false;
    const std::uint8_t* entry = static_cast<const std::uint8_t*>(header) + l.headerSize + l.masksSize;
    palette.reserve(static_cast<qsizetype>(l.tableCount));
    for (std::uint32_t i = 0; i < l.tableCount; ++i, entry += l.tableEntry)
        palette.push_back(qRgb(entry[2], entry[1], entry[0]));
    return true;
}

void DibDraw(QPainter& painter, const QRect& dest, HDIB dib, const QRect& source)
{
    auto* base = static_cast<const std::uint8_t*>(platform::BlockLock(dib));
    if (!base)
        return;
    Layout l = LayoutOf(base);
    QRect picture(0, 0, static_cast<int>(l.width), static_cast<int>(l.height));
    QRect src = source & picture;
    if (!src.isEmpty() && !dest.isEmpty()) {
        // Compared with the requested source, not the clipped one: a request reaching past the
        // picture still draws unscaled and leaves the rest of dest untouched.
        if (dest.size() == source.size()) {
            // Unscaled: only the part the device shows is converted.
            QRect shown = dest;
            // The device's area is mapped back through the transform, since dest is in the
            // painter's own coordinates.
            if (QPaintDevice* device = painter.device())
                shown &= painter.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
            // Moves the visible area from dest to source coordinates and clips it to the picture.
            // With dest at (10, 10) and source at (100, 0), the point (15, 10) becomes (105, 0);
            // drawImage below reverses the shift.
            QRect part = shown.translated(source.topLeft() - dest.topLeft()) & src;
            if (!part.isEmpty())
                painter.drawImage(part.topLeft() - source.topLeft() + dest.topLeft(), ToImage(base, l, part));
        } else {
            // Saved and restored so that the changed render hint doesn't leak into the caller's
            // later drawing.
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(dest, ToImage(base, l, src));
            painter.restore();
        }
    }
    platform::BlockUnlock(dib);
}

// Joins a header with its colour table and separately held pixels into one new block. The caller
// owns the block, which is returned unlocked; MemoryException is thrown if the size is out of
// reach or the allocation fails.
HDIB DibFromHeaderAndBits(const BitmapInfo* header, const std::uint8_t* bits)
{
    const BitmapInfoHeader& h = header->bmiHeader;
    std::uint64_t table = std::uint64_t(DibTableCount(header)) * 4;
    std::int64_t rows = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    std::uint64_t pixels = DibStride(h.biBitCount, static_cast<std::uint32_t>(h.biWidth)) * std::uint64_t(rows);
    std::uint64_t total = kInfoHeaderSize + table + pixels;
    // Checked while the sum is still 64 bits wide, so the cast to size_t below can't cut it short.
    if (total > std::numeric_limits<std::size_t>::max() / 2)
        throw platform::MemoryException();
    HDIB block = platform::BlockAlloc(static_cast<std::size_t>(total));
    if (!block)
        throw platform::MemoryException();
    auto* out = static_cast<std::uint8_t*>(platform::BlockLock(block));
    std::memcpy(out, header, kInfoHeaderSize + table);
    // The copy holds exactly 40 header bytes before the table, and the size field must say so, or
    // the readers above would look for the table and pixels in the wrong place.
    reinterpret_cast<BitmapInfoHeader*>(out)->biSize = kInfoHeaderSize;
    std::memcpy(out + kInfoHeaderSize + table, bits, pixels);
    platform::BlockUnlock(block);
    return block;
}

} // namespace peekview
