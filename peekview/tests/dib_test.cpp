// Bitmap blocks: what is accepted from other programs, how each depth is
// painted, and the sizes of blocks made from the library's header and bits.
#include "dib.h"
#include "nvqview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

using namespace peekview;

namespace {

// Writes the low byte first whatever the host's byte order, as bitmap fields are stored: 0x1234
// becomes 34 12.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 40-byte header for width x height at bits, with the table and rows it needs (all zero).
std::vector<std::uint8_t> Info(int width, int height, int bits, std::uint32_t compression = 0, std::uint32_t used = 0)
{
    // A count of 0 means the full table of the depth: 4 bits with 3 used gives 3 entries, with 0
    // used 16. Above 8 bits there is no table unless colours are counted.
    std::uint32_t table = used ? used : bits <= 8 ? 1u << bits : 0;
    // Compression 3 means bit fields: three 4-byte colour masks follow the header.
    std::uint32_t masks = compression == 3 ? 12 : 0;
    // A negative height marks a top-down picture and still counts as that many rows. For 5 x 3 at
    // 24 bits, 15 bytes pad to 16 per row, so the block is 40 + 48 = 88 bytes.
    std::uint64_t rows = DibStride(bits, width) * std::uint64_t(height < 0 ? -height : height);
    std::vector<std::uint8_t> b(40 + masks + table * 4 + rows);
    Put32(b, 0, 40);
    Put32(b, 4, width);
    Put32(b, 8, static_cast<std::uint32_t>(height));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 16, compression);
    Put32(b, 32, used);
    return b;
}

// The old 12-byte header has 16-bit sizes, no colour count and table entries of 3 bytes, so an
// 8-bit picture carries 768 bytes of table.
std::vector<std::uint8_t> Core(int width, int height, int bits)
{
    std::uint32_t table = bits <= 8 ? 1u << bits : 0;
    std::vector<std::uint8_t> b(12 + table * 3 + DibStride(bits, width) * height);
    Put32(b, 0, 12);
    Put16(b, 4, width);
    Put16(b, 6, height);
    Put16(b, 8, 1);
    Put16(b, 10, bits);
    return b;
}

// Copies the bytes into a new block, which the caller must free with BlockFree. An empty vector
// may have a null data pointer, so nothing is copied from it.
HDIB Block(const std::vector<std::uint8_t>& bytes)
{
    HDIB block = platform::BlockAlloc(bytes.size());
    if (!bytes.empty())
        std::memcpy(platform::BlockLock(block), bytes.data(), bytes.size());
    platform::BlockUnlock(block);
    return block;
}

} // namespace

TEST(PeekviewDib, BitmapsFromOtherProgramsAreCheckedBeforeUse)
{
    // Takes the block by value and returns it with one field overwritten; width is the field's
    // size in bytes, 2 or 4. The offsets used are 0 header size, 4 width, 8 height, 12 planes, 14
    // depth, 16 compression and 32 colours used.
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v, int width = 4) {
        if (width == 2)
            Put16(b, at, static_cast<std::uint16_t>(v));
        else
            Put32(b, at, v);
        return b;
    };
    // Drops n bytes from the end: a 2 x 2 picture at 24 bits has 56 bytes, and cutting 22 leaves
    // 34, less than its header.
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // Some pairs sit on either side of a limit: 256 colours at 8 bits pass, 17 at 4 bits do not.
    // 0xFFFFFFFB is -5 as a signed width. The bit-field block of one 32-bit pixel has 40 + 12 + 4
    // bytes, so cutting 16 leaves the bare header.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool good;
    } cases[] = {
        {"24-bit", Info(5, 3, 24), true},
        {"1-bit", Info(9, 2, 1), true},
        {"4-bit, 3 colours used", Info(3, 3, 4, 0, 3), true},
        {"8-bit", Info(2, 2, 8), true},
        {"16-bit bit fields", Info(3, 2, 16, 3), true},
        {"32-bit", Info(3, 2, 32), true},
        {"top-down", Info(4, -3, 24), true},
        {"core header 8-bit", Core(3, 2, 8), true},
        {"larger header", [] {
             auto b = Info(2, 2, 24);
             // The 84 zeros go between the known fields and the pixels, so the header really has
             // the 124 bytes its size field then announces.
             b.insert(b.begin() + 40, 84, 0);
             Put32(b, 0, 124);
             return b;
         }(), true},
        {"empty block", {}, false},
        {"header cut short", cut(Info(2, 2, 24), 22), false},
        {"header size 20", with(Info(2, 2, 24), 0, 20), false},
        {"header size past the block", with(Info(2, 2, 24), 0, 4000), false},
        {"two planes", with(Info(2, 2, 24), 12, 2, 2), false},
        {"depth 7", with(Info(2, 2, 24), 14, 7, 2), false},
        {"run-length compressed", with(Info(2, 2, 8), 16, 1), false},
        {"bit fields on 24 bits", with(Info(2, 2, 24), 16, 3), false},
        {"more colours than the depth has", with(Info(2, 2, 4), 32, 17), false},
        {"all 256 colours counted", with(Info(2, 2, 8), 32, 256), true},
        {"colours used past the block", cut(Info(2, 2, 8, 0, 200), 1), false},
        {"rows one byte short", cut(Info(5, 3, 24), 1), false},
        {"rows far past the block", with(Info(5, 3, 24), 8, 0x7FFFFFFF), false},
        {"width past 32 bits of bytes", with(with(Info(5, 3, 32), 4, 0x7FFFFFFF), 8, 0x7FFFFFFF), false},
        {"zero width", with(Info(5, 3, 24), 4, 0), false},
        {"negative width", with(Info(5, 3, 24), 4, 0xFFFFFFFB), false},
        {"masks missing", cut(Info(1, 1, 32, 3), 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HDIB block = Block(c.bytes);
        // An EXPECT lets a failing case go on to free its block and the remaining cases run.
        EXPECT_EQ(DibIsWellFormed(block), c.good);
        platform::BlockFree(block);
    }
}

TEST(PeekviewDib, EveryDepthPaintsItsColours)
{
    // One 2x2 picture per depth: top left red, top right green, bottom left blue, bottom right white.
    const QRgb want[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
    // Writes red, green, blue and white as entries 0 to 3, each stored blue first. entry is the
    // spacing, 4 bytes or 3 for the core header; the fourth byte stays zero.
    auto table = [](std::vector<std::uint8_t>& b, std::size_t at, int entry) {
        const std::uint8_t bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
        for (int i = 0; i < 4; ++i)
            std::memcpy(&b[at + i * entry], bgr[i], 3);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    { // 8-bit indices 0..3, bottom row first
        auto b = Info(2, 2, 8);
        table(b, 40, 4);
        std::size_t px = 40 + 1024;
        // Each row of two index bytes is padded to 4, so the bottom row (blue, white) is at px and
        // the top row (red, green) at px + 4.
        b[px] = 2, b[px + 1] = 3, b[px + 4] = 0, b[px + 5] = 1;
        cases.push_back({"8-bit", b});
    }
    { // 4-bit
        auto b = Info(2, 2, 4);
        table(b, 40, 4);
        std::size_t px = 40 + 64;
        // The high half of a byte is the left pixel: 0x23 is index 2, then 3.
        b[px] = 0x23, b[px + 4] = 0x01;
        cases.push_back({"4-bit", b});
    }
    { // 1-bit cannot hold four colours: black and white only
        auto b = Info(2, 2, 1);
        // Entry 0 is black and entry 1 white. The two entries end at byte 48, where the rows
        // begin; the highest bit is the leftmost pixel.
        b[40] = b[41] = b[42] = 0, b[44] = b[45] = b[46] = 255;
        b[48] = 0x40, b[52] = 0x80; // bottom: 0 1, top: 1 0
        cases.push_back({"1-bit", b});
    }
    { // core header 8-bit, 3-byte table
        auto b = Core(2, 2, 8);
        table(b, 12, 3);
        std::size_t px = 12 + 768;
        b[px] = 2, b[px + 1] = 3, b[px + 4] = 0, b[px + 5] = 1;
        cases.push_back({"core 8-bit", b});
    }
    { // 24-bit
        auto b = Info(2, 2, 24);
        // Each row is two blue-first pixels and two bytes of padding: blue and white for the
        // bottom, then red and green for the top.
        const std::uint8_t rows[16] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
        std::memcpy(&b[40], rows, 16);
        cases.push_back({"24-bit", b});
    }
    { // 32-bit, top-down
        auto b = Info(2, -2, 32);
        // The height of -2 puts the top row first, so the pixels are listed in reading order and
        // 32-bit rows need no padding.
        Put32(b, 40, 0xFF0000), Put32(b, 44, 0x00FF00), Put32(b, 48, 0x0000FF), Put32(b, 52, 0xFFFFFF);
        cases.push_back({"32-bit top-down", b});
    }
    { // 16-bit 5-6-5 bit fields
        auto b = Info(2, 2, 16, 3);
        // The masks fill bytes 40 to 51, so the pixels start at 52, bottom row first: blue, white,
        // red, green.
        Put32(b, 40, 0xF800), Put32(b, 44, 0x07E0), Put32(b, 48, 0x001F);
        Put16(b, 52, 0x001F), Put16(b, 54, 0xFFFF), Put16(b, 56, 0xF800), Put16(b, 58, 0x07E0);
        cases.push_back({"16-bit 5-6-5", b});
    }
    { // 16-bit 5-5-5
        auto b = Info(2, 2, 16);
        // Without masks a 16-bit pixel holds 5 bits per colour, red at 0x7C00, green at 0x03E0 and
        // blue at 0x001F. A full 31 has to come out as 255, not 248, to match.
        Put16(b, 40, 0x001F), Put16(b, 42, 0x7FFF), Put16(b, 44, 0x7C00), Put16(b, 46, 0x03E0);
        cases.push_back({"16-bit 5-5-5", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDIB dib = Block(c.bytes);
        ASSERT_TRUE(DibIsWellFormed(dib));
        // Unscaled, and stretched to 4x4.
        for (int scale : {1, 2}) {
            QImage out(4, 4, QImage::Format_RGB32);
            // Gray is none of the expected colours, so a pixel left unpainted fails the
            // comparison.
            out.fill(Qt::gray);
            QPainter painter(&out);
            DibDraw(painter, QRect(0, 0, 2 * scale, 2 * scale), dib, QRect(0, 0, 2, 2));
            painter.end();
            bool mono = std::string(c.name) == "1-bit";
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    // The 1-bit picture is a checkerboard, white where x + y is even, so it has
                    // its own expected colours.
                    QRgb expected = mono ? ((x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) : want[y][x];
                    // Reads the top left pixel of each painted square; at scale 2 these are (0,0),
                    // (2,0), (0,2) and (2,2).
                    EXPECT_EQ(out.pixel(x * scale, y * scale), expected) << x << "," << y << " scale " << scale;
                }
        }
        platform::BlockFree(dib);
    }
}

TEST(PeekviewDib, BlocksFromHeaderAndBitsHoldTheTableTheHeaderCounts)
{
    // The sizes are header, table and three padded rows. A row of 3 pixels takes 9 bytes padded to
    // 12 at 24 bits, and 4 bytes at 8 bits or 1 bit. With 2 colours counted, the 8-bit table
    // shrinks from 1024 bytes to 8.
    struct Case {
        int bits;
        std::uint32_t used;
        std::size_t size;
    } cases[] = {
        {24, 0, 40 + 12 * 3},
        {8, 0, 40 + 256 * 4 + 4 * 3},
        {8, 2, 40 + 2 * 4 + 4 * 3},
        {1, 0, 40 + 2 * 4 + 4 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::vector<std::uint8_t> header = Info(3, 3, c.bits, 0, c.used);
        // info and the pixel pointer both point into header, which must outlive the call that
        // builds the block.
        auto* info = reinterpret_cast<const BitmapInfo*>(header.data());
        HDIB block = DibFromHeaderAndBits(info, DibPixels(header.data()));
        EXPECT_EQ(platform::BlockSize(block), c.size);
        EXPECT_TRUE(DibIsWellFormed(block));
        platform::BlockFree(block);
    }
}

// The height is the printed width times the picture's height over its width, times the vertical
// over the horizontal dpi: 4800 x 3000 / 4000 is 3600, and half that at 300 dpi down. The product
// 4800 x 600 x 3000 is 8.64 billion, too much for 32 bits.
TEST(PeekviewDib, PrintedHeightKeepsTheAspectWithoutOverflow)
{
    // 12 megapixels across 8 inches at 600 dpi: width x dpi x height passes 32 bits.
    EXPECT_EQ(CNvqView::PrintedSize(4800, 600, 600, 4000, 3000), QSize(4800, 3600));
    // Pixels twice as tall as wide take half the rows.
    EXPECT_EQ(CNvqView::PrintedSize(4800, 600, 300, 4000, 3000), QSize(4800, 1800));
    // A picture without pixels gives height 0 and must not lead to a division by its zero width.
    EXPECT_EQ(CNvqView::PrintedSize(100, 600, 600, 0, 0), QSize(100, 0));
}
