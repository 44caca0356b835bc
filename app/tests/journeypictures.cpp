/*
 * Builds picture files byte by byte and writes them to a folder, so that a test has known input.
 * Small helpers append little-endian numbers to a string, and directory builders turn lists of
 * entries into TIFF directories, which both the plain TIFF and the Exif block use. Offsets inside
 * those directories depend on sizes, so callers measure with placeholder values first and then
 * build with the real ones. Drawn pictures depend on nothing but their arguments, and a separate
 * averaging function reduces a picture to numbers that can be compared after lossy coding.
 */
#include "journeypictures.h"

#include "platform/testing/testhome.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace journey {

namespace {

// Little-endian bytes, as both the TIFF and the BMP here are written.
void Put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One directory entry of a TIFF (or Exif) file, its value already in file order.
struct Entry {
    uint16_t tag;
    uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
    uint32_t count;
    std::string value;
};

// The terminating NUL belongs to both count and value, so "KD90" has count 5 and, being over four
// bytes, is stored outside its entry.
Entry Ascii(uint16_t tag, const std::string& text) { return {tag, 2, uint32_t(text.size() + 1), text + '\0'}; }
Entry Short(uint16_t tag, std::vector<uint16_t> values)
{
    Entry e {tag, 3, uint32_t(values.size()), {}};
    for (uint16_t v : values)
        Put16(e.value, v);
    return e;
}
Entry Long(uint16_t tag, std::vector<uint32_t> values)
{
    Entry e {tag, 4, uint32_t(values.size()), {}};
    for (uint32_t v : values)
        Put32(e.value, v);
    return e;
}
Entry Rational(uint16_t tag, uint32_t numerator, uint32_t denominator)
{
    Entry e {tag, 5, 1, {}};
    Put32(e.value, numerator);
    Put32(e.value, denominator);
    return e;
}

// Values longer than four bytes follow the directory, each at an even offset.
std::size_t DirectorySize(const std::vector<Entry>& entries)
{
    std::size_t size = 2 + 12 * entries.size() + 4;
    for (const Entry& e : entries)
        if (e.value.size() > 4)
            size += (e.value.size() + 1) & ~std::size_t(1);
    return size;
}

// The directory as it stands at offset at of the TIFF stream, the next one at next.
std::string Directory(uint32_t at, const std::vector<Entry>& entries, uint32_t next)
{
    std::string head, tail;
    Put16(head, uint16_t(entries.size()));
    uint32_t outside = at + uint32_t(2 + 12 * entries.size() + 4);
    for (const Entry& e : entries) {
        Put16(head, e.tag);
        Put16(head, e.type);
        Put32(head, e.count);
        if (e.value.size() <= 4) {
            // A short value sits in the entry itself, at the low end of the four-byte field, with
            // zeros after it.
            head += e.value + std::string(4 - e.value.size(), '\0');
        } else {
            // Counted from the start of the TIFF stream, which inside a JPEG is not the start of
            // the file.
            Put32(head, outside + uint32_t(tail.size()));
            tail += e.value;
            if (tail.size() % 2)
                tail += '\0';
        }
    }
    Put32(head, next);
    return head + tail;
}

std::string Encoded(const QImage& picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes.toStdString();
}

void Write(const std::string& path, const std::string& bytes) { EXPECT_TRUE(zvtest::WriteFile(path, bytes)) << path; }

// An uncompressed RGB TIFF in strips of 16 rows.
std::string Tiff(const QImage& picture)
{
    // RGB888 gives the bytes in red, green, blue order. Qt may pad its scan lines, so just width *
    // 3 bytes of each row are copied below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const uint32_t width = rgb.width(), height = rgb.height(), rowsPerStrip = 16;
    // Rounded up, so a remainder gets its own shorter strip: 800 rows give 50 strips, 801 would
    // give 51.
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    auto entries = [&](uint32_t dataAt) {
        std::vector<uint32_t> offsets, counts;
        for (uint32_t s = 0; s < strips; ++s) {
            const uint32_t rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
            offsets.push_back(dataAt + s * rowsPerStrip * width * 3);
            counts.push_back(rows * width * 3);
        }
        return std::vector<Entry> {Long(256, {width}),        Long(257, {height}),       Short(258, {8, 8, 8}),
                                   Short(259, {1}),           Short(262, {2}),           Long(273, offsets),
                                   Short(277, {3}),           Long(278, {rowsPerStrip}), Long(279, counts),
                                   Rational(282, 300, 1),     Rational(283, 300, 1),     Short(296, {2})};
    };
    // The first call only measures: offsets take four bytes each whatever their value, so the size
    // holds for the second call. For 1200 x 800 the directory takes 572 bytes and the pixels start
    // at 580.
    const uint32_t dataAt = uint32_t(8 + DirectorySize(entries(0)));
    std::string out = "II";
    Put16(out, 42);
    Put32(out, 8);
    out += Directory(8, entries(dataAt), 0);
    for (uint32_t y = 0; y < height; ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(int(y))), width * 3);
    return out;
}

// A 4-bit BMP of 16 colours: bands of every colour and a square over them.
std::string Bmp16(int width, int height)
{
    static const uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Rows of four-bit pixels are padded to a multiple of four bytes: 640 pixels take 320 bytes,
    // 641 would take 324.
    const uint32_t stride = (uint32_t(width) * 4 + 31) / 32 * 4;
    const uint32_t pixelsAt = 14 + 40 + 16 * 4;
    std::string out = "BM";
    Put32(out, pixelsAt + stride * height);
    Put32(out, 0);
    Put32(out, pixelsAt);
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)})
        Put32(out, v);
    Put16(out, 1);
    Put16(out, 4);
    for (uint32_t v : {0u, stride * height, 2835u, 2835u, 16u, 0u})
        Put32(out, v);
    for (uint32_t rgb : kPalette)
        Put32(out, rgb); // blue, green, red, zero in file order
    for (int row = height - 1; row >= 0; --row) { // bottom-up
        std::string line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            // Strict comparison on both axes: at 640 x 480 the square covers columns 201 to 439.
            const bool square = std::abs(x - width / 2) < height / 4 && std::abs(row - height / 2) < height / 4;
            const int index = square ? 15 : x * 16 / width;
            // The even pixel goes in the high half of the byte and the odd one in the low half; OR
            // keeps the half already set.
            line[x / 2] = char(line[x / 2] | (x % 2 ? index : index << 4));
        }
        out += line;
    }
    return out;
}

} // namespace

// Drawing the number uses fonts, so a QGuiApplication must exist before this is called.
QImage CameraPicture(int n, bool busy)
{
    QImage picture(kCameraWidth, kCameraHeight, QImage::Format_RGB32);
    // Four bands across, each darker towards the bottom.
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int shade = 255 - y * 120 / picture.height();
        for (int x = 0; x < picture.width(); ++x) {
            const int band = x * 4 / picture.width();
            // The remainders wrap large sums: for n = 1 the last band has red 220, green 295 - 256
            // = 39 and blue 140.
            const int r = (band * 60 + n * 40) % 256, g = (band * 90 + n * 25) % 256, b = (255 - band * 50 + n * 35) % 256;
            line[x] = qRgb(r * shade / 255, g * shade / 255, b * shade / 255);
        }
    }
    QPainter painter(&picture);
    painter.fillRect(QRect(200, 200, 700, 500), QColor::fromHsv(n * 55 % 360, 220, 230));
    QFont font;
    font.setPixelSize(1100);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(n));
    // Painting ends before the pixels are written directly again below.
    painter.end();
    if (busy) {
        // Seeding from n alone gives the same grain on each run.
        uint32_t seed = 12345u * uint32_t(n);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The top byte modulo 49 is 0 to 48, so the grain runs from -24 to 24. It is added
                // alike to red, green and blue, then clamped to stay in a byte.
                const int grain = int(seed >> 24) % 49 - 24;
                auto add = [grain](int v) { return std::clamp(v + grain, 0, 255); };
                line[x] = qRgb(add(qRed(line[x])), add(qGreen(line[x])), add(qBlue(line[x])));
            }
        }
    }
    return picture;
}

std::string ExifJpeg(const QImage& picture)
{
    const std::string thumbnail =
        Encoded(picture.scaled(kStoredThumbnailWidth, kStoredThumbnailHeight, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation),
                85);
    // The last entry points to the Exif directory; its 0 holds the place until the offset is
    // known. It must stay last, as back() replaces it below.
    const std::vector<Entry> camera {Ascii(0x010F, "KESTRIN DIGITAL"), Ascii(0x0110, "KD90"), Short(0x0112, {1}),
                                     Ascii(0x0132, "2026:12:17 10:00:00"), Long(0x8769, {0})};
    const std::vector<Entry> exif {Ascii(0x9003, "2026:12:17 10:00:00"), Long(0xA002, {uint32_t(picture.width())}),
                                   Long(0xA003, {uint32_t(picture.height())})};
    std::vector<Entry> second {Short(0x0103, {6}), Long(0x0201, {0}), Long(0x0202, {uint32_t(thumbnail.size())})};
    // Sizes do not change when the placeholders are filled in. Here the first directory takes 108
    // bytes, so the Exif one starts at 116, the second at 178 and the thumbnail at 220.
    const uint32_t exifAt = uint32_t(8 + DirectorySize(camera));
    const uint32_t secondAt = exifAt + uint32_t(DirectorySize(exif));
    const uint32_t thumbnailAt = secondAt + uint32_t(DirectorySize(second));
    std::vector<Entry> first = camera;
    first.back() = Long(0x8769, {exifAt});
    second[1] = Long(0x0201, {thumbnailAt});

    std::string tiff = "II";
    Put16(tiff, 42);
    Put32(tiff, 8);
    // The parts must follow in the order used for the offsets. The Exif directory is reached
    // through its tag, so the chain goes from the first directory straight to the second.
    tiff += Directory(8, first, secondAt) + Directory(exifAt, exif, 0) + Directory(secondAt, second, 0) + thumbnail;
    // The two NULs are added as a string of their own because a literal would end at the first
    // one.
    const std::string segment = "Exif" + std::string(2, '\0') + tiff;

    // The Exif segment right after the start of image, in place of Qt's JFIF segment.
    std::string jpeg = Encoded(picture, 90);
    std::size_t rest = 2;
    // A JPEG segment's length is big-endian and counts itself but not the marker, hence 4 plus the
    // length: a 16-byte JFIF segment makes the rest start at 20.
    if (uint8_t(jpeg[2]) == 0xFF && uint8_t(jpeg[3]) == 0xE0)
        rest = 4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5]));
    std::string app1 = "\xFF\xE1";
    // Big-endian, unlike the TIFF inside, and including its own two bytes, so the segment may hold
    // at most 65533 bytes.
    app1 += char((segment.size() + 2) >> 8);
    app1 += char((segment.size() + 2) & 0xFF);
    return jpeg.substr(0, 2) + app1 + segment + jpeg.substr(rest);
}

// The folder name must not be empty, since its last character is read.
PhotoFolder MakePhotoFolder(const std::string& folder)
{
    PhotoFolder made;
    made.path = folder + (folder.back() == '/' ? "" : "/");
    QDir().mkpath(QString::fromStdString(made.path));
    for (int n = 1; n <= 6; ++n) {
        made.camera.push_back("IMG_000" + std::to_string(n) + ".JPG");
        Write(made.path + made.camera.back(), ExifJpeg(CameraPicture(n, n >= 5)));
    }
    QImage scan(1200, 800, QImage::Format_RGB32);
    scan.fill(QColor(235, 225, 200));
    QPainter painter(&scan);
    painter.setPen(QPen(QColor(40, 60, 120), 12));
    painter.drawEllipse(QRect(300, 150, 600, 500));
    painter.end();
    Write(made.path + made.tiff, Tiff(scan));
    Write(made.path + made.bmp, Bmp16(640, 480));
    const std::string whole = Encoded(CameraPicture(7, false).scaled(1600, 1200), 90);
    // Keeping the first 55 percent leaves the start of the JPEG but loses its end.
    Write(made.path + made.truncated, whole.substr(0, whole.size() * 55 / 100));
    Write(made.path + made.text, "These are not the photos you are looking for.\n");
    return made;
}

// Cells go row by row with three values each, so channel k of a cell is at (row * columns +
// column) * 3 + k.
std::vector<double> CellMeans(const QImage& picture, int columns, int rows)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<double> means;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Neighbouring cells share their computed edge, leaving no gap or overlap: 10 pixels
            // in 4 columns split at 0, 2, 5, 7 and 10.
            const int x0 = column * rgb.width() / columns, x1 = (column + 1) * rgb.width() / columns;
            const int y0 = row * rgb.height() / rows, y1 = (row + 1) * rgb.height() / rows;
            double sum[3] = {};
            for (int y = y0; y < y1; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = x0; x < x1; ++x) {
                    sum[0] += qRed(line[x]);
                    sum[1] += qGreen(line[x]);
                    sum[2] += qBlue(line[x]);
                }
            }
            // With more cells than pixels some are empty; they yield 0 instead of a division by
            // zero.
            const double count = double(x1 - x0) * (y1 - y0);
            for (double s : sum)
                means.push_back(count > 0 ? s / count : 0);
        }
    return means;
}

} // namespace journey
