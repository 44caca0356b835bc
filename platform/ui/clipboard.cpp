#include "clipboard.h"

#include "littleendian.h"
#include "memorystatus.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace platform {

namespace {

const QString kBmp = QStringLiteral("image/bmp");
const QString kPng = QStringLiteral("image/png");
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12; // the oldest DIB header
constexpr std::size_t kInfoHeaderSize = 40;

// Where the rows start in a packed DIB: header, colour masks, colour table.
// 0 when the bytes do not hold a header of a known size.
uint64_t RowsOffset(const uint8_t* dib, std::size_t size)
{
    if (size < kCoreHeaderSize)
        return 0;
    const uint32_t headerSize = GetLe32(dib);
    if (headerSize == kCoreHeaderSize) {
        const int bits = GetLe16(dib + 10);
        return kCoreHeaderSize + (bits <= 8 ? 3u << bits : 0);
    }
    if (headerSize < kInfoHeaderSize || headerSize > size)
        return 0;
    const int bits = GetLe16(dib + 14);
    const uint32_t compression = GetLe32(dib + 16);
    uint64_t colours = GetLe32(dib + 32);
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    // Only the 40-byte header is followed by separate masks (bit fields, alpha bit fields).
    const uint64_t masks = headerSize != kInfoHeaderSize ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
    return headerSize + masks + 4 * colours;
}

// Qt's byte array is not ours to map: its whole huge pages are advised
// before first use, so a large picture is not faulted in 4 KB at a time.
void AdviseHugePages(void* data, std::size_t bytes)
{
    if (bytes < 2 * HugePageBytes)
        return;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(HugePageBytes - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

QByteArray BmpFileFromDib(const uint8_t* dib, std::size_t size)
{
    const uint64_t rows = RowsOffset(dib, size);
    const uint64_t fileSize = kFileHeaderSize + uint64_t(size);
    if (rows == 0 || fileSize > UINT32_MAX || size > std::size_t(INT32_MAX) - kFileHeaderSize)
        return {};
    QByteArray file(qsizetype(fileSize), Qt::Uninitialized);
    auto* p = reinterpret_cast<uint8_t*>(file.data());
    AdviseHugePages(p, std::size_t(file.size()));
    p[0] = 'B';
    p[1] = 'M';
    PutLe32(p + 2, uint32_t(fileSize));
    PutLe16(p + 6, 0);
    PutLe16(p + 8, 0);
    PutLe32(p + 10, uint32_t(kFileHeaderSize + rows));
    std::memcpy(p + kFileHeaderSize, dib, size);
    return file;
}

QByteArray BmpFileFromBlock(BlockHandle dib)
{
    const auto* bytes = static_cast<const uint8_t*>(BlockLock(dib));
    if (!bytes)
        return {};
    QByteArray file = BmpFileFromDib(bytes, BlockSize(dib));
    BlockUnlock(dib);
    return file;
}

BlockHandle BlockOf(const uint8_t* bytes, std::size_t size)
{
    BlockHandle block = BlockAlloc(size);
    if (!block)
        return nullptr;
    std::memcpy(BlockLock(block), bytes, size);
    BlockUnlock(block);
    return block;
}

// The packed DIB inside a BMP file. A file whose rows do not follow the
// colour table directly loses the gap; the DIB itself is passed on as it is,
// for the caller to judge.
BlockHandle DibFromBmpFile(const QByteArray& file)
{
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    const std::size_t size = std::size_t(file.size());
    if (size <= kFileHeaderSize || p[0] != 'B' || p[1] != 'M')
        return nullptr;
    const uint8_t* dib = p + kFileHeaderSize;
    const std::size_t dibSize = size - kFileHeaderSize;
    const uint64_t rows = RowsOffset(dib, dibSize);
    const uint64_t fileRows = GetLe32(p + 10);
    if (rows != 0 && fileRows > kFileHeaderSize + rows && fileRows <= size) {
        const std::size_t head = std::size_t(rows);
        const std::size_t tail = size - std::size_t(fileRows);
        BlockHandle block = BlockAlloc(head + tail);
        if (!block)
            return nullptr;
        auto* out = static_cast<uint8_t*>(BlockLock(block));
        std::memcpy(out, dib, head);
        std::memcpy(out + head, p + fileRows, tail);
        BlockUnlock(block);
        return block;
    }
    return BlockOf(dib, dibSize);
}

// Any other picture as a 24-bit DIB: bottom-up rows of B, G, R padded to 4 bytes.
BlockHandle DibFromImage(const QImage& picture)
{
    if (picture.isNull())
        return nullptr;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return nullptr;
    const int width = rgb.width();
    const int height = rgb.height();
    const uint64_t stride = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    const uint64_t size = kInfoHeaderSize + stride * uint64_t(height);
    if (size > UINT32_MAX)
        return nullptr;
    BlockHandle block = BlockAlloc(std::size_t(size), true);
    if (!block)
        return nullptr;
    auto* dib = static_cast<uint8_t*>(BlockLock(block));
    PutLe32(dib, kInfoHeaderSize);
    PutLe32(dib + 4, uint32_t(width));
    PutLe32(dib + 8, uint32_t(height));
    PutLe16(dib + 12, 1);
    PutLe16(dib + 14, 24);
    PutLe32(dib + 20, uint32_t(stride * uint64_t(height)));
    PutLe32(dib + 24, uint32_t(rgb.dotsPerMeterX()));
    PutLe32(dib + 28, uint32_t(rgb.dotsPerMeterY()));
    for (int y = 0; y < height; ++y) {
        const uchar* in = rgb.constScanLine(y);
        uint8_t* out = dib + kInfoHeaderSize + stride * uint64_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    BlockUnlock(block);
    return block;
}

// Qt refuses to decode pictures over 128 MB, which an ordinary 48-megapixel
// photograph passes. Its limit becomes what memory allows: Qt's 4-byte
// pixels, the 3-byte copy and the DIB made from it at once.
void LetQtReadWhatMemoryAllows()
{
    const uint64_t megabytes = UsableMemoryBytes() / 10 * 4 >> 20;
    QImageReader::setAllocationLimit(int(std::clamp<uint64_t>(megabytes, 128, INT_MAX)));
}

// Whether Qt may decode a picture of this size: its limit is in megabytes of 4-byte pixels.
bool WithinQtLimit(const QSize& size)
{
    const uint64_t bytes = uint64_t(std::max(size.width(), 0)) * uint64_t(std::max(size.height(), 0)) * 4;
    return bytes <= uint64_t(QImageReader::allocationLimit()) << 20;
}

// A picture format of the clipboard that Qt can decode, other than BMP.
QString ReadableFormat(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : data.formats())
        if (format != kBmp && readable.contains(format.toLatin1()))
            return format;
    return {};
}

// What this program puts on the clipboard: a DIB, rendered once on first request.
class DibMimeData : public QMimeData {
public:
    explicit DibMimeData(Clipboard::DibRenderer renderer) : renderer_(std::move(renderer)) {}
    explicit DibMimeData(QByteArray bmp) : bmp_(std::move(bmp)), rendered_(true) {}

    QStringList formats() const override { return {kBmp, kPng}; }
    bool hasFormat(const QString& format) const override { return format == kBmp || format == kPng; }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (format == kBmp)
            return Bmp();
        if (format == kPng)
            return Png();
        return {};
    }

private:
    const QByteArray& Bmp() const
    {
        if (!rendered_) {
            rendered_ = true;
            BlockHandle dib = renderer_();
            renderer_ = nullptr;
            bmp_ = BmpFileFromBlock(dib);
            BlockFree(dib);
        }
        return bmp_;
    }

    const QByteArray& Png() const
    {
        if (!pngMade_) {
            pngMade_ = true;
            QImage picture;
            if (picture.loadFromData(Bmp(), "BMP")) {
                QBuffer out(&png_);
                out.open(QIODevice::WriteOnly);
                picture.save(&out, "PNG");
            }
        }
        return png_;
    }

    mutable Clipboard::DibRenderer renderer_;
    mutable QByteArray bmp_;
    mutable QByteArray png_;
    mutable bool rendered_ = false;
    mutable bool pngMade_ = false;
};

QPointer<Clipboard> instance;

} // namespace

Clipboard& Clipboard::Instance()
{
    if (!instance)
        instance = new Clipboard(QGuiApplication::instance());
    return *instance;
}

Clipboard::Clipboard(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &Clipboard::OnChanged);
    LetQtReadWhatMemoryAllows();
}

bool Clipboard::OfferDib(BlockHandle dib)
{
    QByteArray bmp = BmpFileFromBlock(dib);
    if (bmp.isEmpty())
        return false;
    Offer(new DibMimeData(std::move(bmp)));
    return true;
}

bool Clipboard::OfferDibOnRequest(DibRenderer renderer)
{
    if (!renderer)
        return false;
    Offer(new DibMimeData(std::move(renderer)));
    return true;
}

void Clipboard::Offer(QMimeData* data)
{
    replacing_ = true;
    QGuiApplication::clipboard()->setMimeData(data);
    replacing_ = false;
    offered_ = data;
    holding_ = true;
}

bool Clipboard::HasDib() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasFormat(kBmp) || data->hasImage() || !ReadableFormat(*data).isEmpty());
}

BlockHandle Clipboard::ReadDib(ReadFailure* failure) const
{
    ReadFailure ignored;
    ReadFailure& why = failure ? *failure : ignored;
    why = ReadFailure::NoPicture;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return nullptr;
    BlockHandle dib = nullptr;
    const QString format = ReadableFormat(*data);
    if (data->hasFormat(kBmp))
        dib = DibFromBmpFile(data->data(kBmp));
    if (!dib && !format.isEmpty()) {
        // The size comes from the picture's header, before anything is decoded.
        QByteArray bytes = data->data(format);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        if (!WithinQtLimit(reader.size())) {
            why = ReadFailure::TooLarge;
            return nullptr;
        }
        dib = DibFromImage(reader.read());
    } else if (!dib && data->hasImage()) {
        dib = DibFromImage(qvariant_cast<QImage>(data->imageData()));
    }
    const bool offered = data->hasFormat(kBmp) || !format.isEmpty() || data->hasImage();
    why = dib ? ReadFailure::None : offered ? ReadFailure::Damaged : ReadFailure::NoPicture;
    return dib;
}

bool Clipboard::OwnsData() const
{
    return offered_ && QGuiApplication::clipboard()->mimeData() == offered_;
}

void Clipboard::Empty()
{
    replacing_ = true;
    QGuiApplication::clipboard()->clear();
    replacing_ = false;
    offered_ = nullptr;
    holding_ = false;
}

void Clipboard::OnChanged()
{
    // The offer's data object is gone once the clipboard dropped it.
    if (replacing_ || !holding_ || (offered_ && QGuiApplication::clipboard()->mimeData() == offered_))
        return;
    offered_ = nullptr;
    holding_ = false;
    emit DataLost();
}

} // namespace platform
