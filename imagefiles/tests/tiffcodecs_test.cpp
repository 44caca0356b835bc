// The strip decoders on small hand-made streams and on strips that tiffcp
// encoded, read through a real descriptor.
#include "tiffbytestream.h"
#include "tiffcodecs.h"
#include "tifffixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace tifftest;

namespace {

// Decodes count bytes of stream bytes with format; the output, or nothing on failure.
std::optional<Bytes> Decode(const Bytes& input, TiffStripFormat format, uint32_t count, bool reverse = false)
{
    MemoryBytes file(input);
    TiffByteStream stream(&file);
    stream.SetReverseBits(reverse);
    Bytes out(count, 0xEE);
    if (TiffDecodeStrip(stream, format, out.data(), count) != int32_t(count / format.bytesPerRow))
        return std::nullopt;
    return out;
}

TiffStripFormat Format(uint16_t compression, uint32_t bytesPerRow, uint16_t samples = 1, uint16_t predictor = 1)
{
    return TiffStripFormat {compression, predictor, samples, bytesPerRow};
}

// Packs LZW codes most significant bit first, each with the width given.
struct CodeWriter {
    Bytes bytes;
    int bits = 0;
    void Put(int code, int width)
    {
        for (int b = width - 1; b >= 0; --b) {
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((code >> b) & 1)
                bytes.back() |= uint8_t(0x80 >> (bits % 8));
            ++bits;
        }
    }
};

Bytes Codes(std::initializer_list<int> codes)
{
    CodeWriter w;
    for (int c : codes)
        w.Put(c, 9);
    return w.bytes;
}

} // namespace

TEST(TiffPackBits, DecodesRunsLiteralsAndRefusesOverruns)
{
    struct Case {
        const char* name;
        Bytes input;
        uint32_t bytesPerRow, rows;
        std::optional<Bytes> expected;
    } cases[] = {
        {"run then literal", {0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03}, 6, 1, Bytes {0xAA, 0xAA, 0xAA, 1, 2, 3}},
        {"0x80 is skipped", {0x80, 0xFE, 0xAA, 0x80, 0x02, 0x01, 0x02, 0x03}, 3, 2, Bytes {0xAA, 0xAA, 0xAA, 1, 2, 3}},
        {"runs cross rows", {0xFB, 0x07}, 2, 3, Bytes(6, 7)},
        {"run past the strip", {0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03}, 5, 1, std::nullopt},
        {"literal past the strip", {0x05, 1, 2, 3, 4, 5, 6}, 4, 1, std::nullopt},
        {"input ends early", {0x02, 0x01}, 3, 1, std::nullopt},
        {"long literal ends early", {0x0F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 16, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.input, Format(TiffCompressionPackBits, c.bytesPerRow), c.bytesPerRow * c.rows), c.expected);
    }
}

TEST(TiffPackBits, FillOrder2ReversesBytesAcrossTheBufferBoundary)
{
    // Literal runs of 128 bytes of 0x01, so one crosses the 4096-byte
    // refill; the file holds every byte reversed, the control 0x7F as 0xFE.
    Bytes input;
    const int runs = 40;
    for (int i = 0; i < runs; ++i) {
        input.push_back(0xFE);
        input.insert(input.end(), 128, 0x01);
    }
    auto out = Decode(input, Format(TiffCompressionPackBits, 128), runs * 128, true);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Bytes(runs * 128, 0x80));
    // Without reversal the same bytes decode otherwise.
    EXPECT_NE(Decode(input, Format(TiffCompressionPackBits, 128), runs * 128, false), out);
}

TEST(TiffLzw, DecodesCodesAndRefusesWhatNamesNoEntry)
{
    struct Case {
        const char* name;
        Bytes input;
        uint32_t count;
        int32_t produced; // -1 failure
        Bytes expected;
    } cases[] = {
        {"strings from the table", Codes({256, 'A', 'B', 258, 257}), 4, 4, {'A', 'B', 'A', 'B'}},
        // 259 names the entry that the code itself makes: "A" + "A" + "A".
        {"self-referring code", Codes({256, 'A', 258, 257}), 3, 3, {'A', 'A', 'A'}},
        {"clear restarts the table", Codes({256, 'A', 'B', 256, 'C', 258, 257}), 5, 5, {'A', 'B', 'C', 'C', 'C'}},
        {"early end of information", Codes({256, 'A', 257}), 4, 1, {'A'}},
        // 259 is one past the next free code: it names an entry not yet made.
        {"code after the next free one", Codes({256, 'A', 259, 257}), 4, -1, {}},
        {"code far above", Codes({256, 'A', 'B', 400, 257}), 4, -1, {}},
        {"input runs out", Codes({256, 'A', 'B'}), 6, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes file(c.input);
        TiffByteStream stream(&file);
        TiffLzwDecoder decoder(stream);
        Bytes out(c.count);
        int32_t n = decoder.Decode(out.data(), c.count);
        EXPECT_EQ(n, c.produced);
        if (n > 0) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.expected);
        }
    }
    // The strip decoder turns the early end into a failure.
    EXPECT_FALSE(Decode(Codes({256, 'A', 257}), Format(TiffCompressionLZW, 4), 4));
}

TEST(TiffLzw, WidensAfterTheCodeThatMakesNextFree511)
{
    // After the clear, 254 nine-bit codes make entries 258..510 (the first
    // code makes none); the code after them is already 10 bits wide.
    CodeWriter w;
    w.Put(256, 9);
    Bytes expected;
    for (int i = 0; i < 254; ++i) {
        w.Put(i % 200, 9);
        expected.push_back(uint8_t(i % 200));
    }
    w.Put('Z', 10);
    expected.push_back('Z');
    w.Put(257, 10);
    auto out = Decode(w.bytes, Format(TiffCompressionLZW, uint32_t(expected.size())), uint32_t(expected.size()));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, expected);
}

TEST(TiffLzw, LongStringsSplitAcrossCallsStayWhole)
{
    // A run of one byte builds ever longer strings; decoding it in small
    // pieces keeps the rest of a string for the next call.
    CodeWriter w;
    w.Put(256, 9);
    w.Put('x', 9);
    int next = 258, width = 9, total = 1;
    for (int i = 0; i < 600; ++i) {
        w.Put(next, width); // each code is the self-referring one
        total += next - 256;
        ++next;
        width = next >= 2047 ? 12 : next >= 1023 ? 11 : next >= 511 ? 10 : 9;
    }
    w.Put(257, width);
    MemoryBytes file(w.bytes);
    TiffByteStream stream(&file);
    TiffLzwDecoder decoder(stream);
    Bytes out;
    Bytes piece(1000);
    for (;;) {
        int32_t n = decoder.Decode(piece.data(), uint32_t(piece.size()));
        ASSERT_GE(n, 0);
        out.insert(out.end(), piece.begin(), piece.begin() + n);
        if (n < int32_t(piece.size()))
            break;
    }
    EXPECT_EQ(out, Bytes(total, 'x'));
}

TEST(TiffPredictor, AddsTheSampleBeforeAlongEachRow)
{
    struct Case {
        uint16_t samples;
        Bytes row, expected;
    } cases[] = {
        {3, {0x10, 0x20, 0x30, 0x05, 0x05, 0x05}, {0x10, 0x20, 0x30, 0x15, 0x25, 0x35}},
        {1, {0x10, 0x01, 0xFF, 0x02}, {0x10, 0x11, 0x10, 0x12}},
        {4, {1, 2, 3, 4, 1, 1, 1, 1}, {1, 2, 3, 4, 2, 3, 4, 5}},
        {2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 5, 7, 9}}, // any other count uses 3
    };
    for (const Case& c : cases) {
        // Two rows: the second starts afresh.
        Bytes rows = c.row;
        rows.insert(rows.end(), c.row.begin(), c.row.end());
        TiffUndoPredictor(rows.data(), uint32_t(rows.size()), uint32_t(c.row.size()), c.samples);
        Bytes expected = c.expected;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(rows, expected) << c.samples << " samples";
    }
}

TEST(TiffMh, CodeTablesArePrefixFree)
{
    EXPECT_TRUE(TiffMhTablesConsistent());
}

TEST(TiffMh, DecodesHandMadeRows)
{
    const std::string white1728 = "010011011" "00110101"; // make-up 1728, then terminating 0
    struct Case {
        const char* name;
        std::string bits;
        uint32_t bytesPerRow, rows;
        bool endOfLine;
        std::optional<Bytes> expected;
    } cases[] = {
        // Each row starts at a byte boundary: 4 white, 8 black, 4 white.
        {"two rows", "1011 000101 1011 00" "1011 000101 1011", 2, 2, false, Bytes {0x0F, 0xF0, 0x0F, 0xF0}},
        {"1728 white", white1728, 216, 1, false, Bytes(216, 0)},
        {"make-up needs a code after it", "010011011", 216, 1, false, std::nullopt},
        {"run longer than the row", "10100", 1, 1, false, std::nullopt},
        {"bad code ends the row early", "1011 000000000000", 2, 1, false, Bytes {0, 0}},
        {"end of line after the row", "00110101 000101 00000000000 1", 1, 1, true, Bytes {0xFF}},
        {"end of line with ten zeros", "00110101 000101 0000000000 1", 1, 2, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(BitString(c.bits), Format(c.endOfLine ? TiffCompressionG3 : TiffCompressionMH, c.bytesPerRow),
                         c.bytesPerRow * c.rows),
                  c.expected);
    }
}

TEST(TiffMh, DecodesWhatTiffcpEncoded)
{
    // Random runs of both colours on rows wider than the longest code (2560),
    // stored by tiffcp as one-dimensional group 3 with byte-aligned EOLs.
    const uint32_t width = 2624, height = 120, bytesPerRow = width / 8;
    std::mt19937 random(7);
    Bytes pixels(bytesPerRow * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t x = 0;
        bool black = y % 2;
        while (x < width) {
            uint32_t run = y < 20 ? random() % 64 : y < 40 ? random() % 2700 : random() % 300;
            for (uint32_t i = x; i < std::min(width, x + run); ++i)
                if (black)
                    pixels[y * bytesPerRow + i / 8] |= uint8_t(0x80 >> (i % 8));
            x += run;
            black = !black;
        }
    }
    auto tags = ImageTags(width, height, 1, 1, 0);
    std::string source = zvtest::TestHome() + "bilevel.tif";
    ASSERT_TRUE(WriteBytes(source, BuildTiff(tags, pixels)));
    std::string g3 = Tiffcp(source, {"-c", "g3:1d:fill", "-r", std::to_string(height)}, "g3.tif");
    ASSERT_FALSE(g3.empty());
    Bytes file = ReadBytes(g3);
    // The one strip, found from the tags tiffcp wrote.
    auto strip = [&](uint16_t tag) {
        uint32_t ifd = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
        int count = file[ifd] | file[ifd + 1] << 8;
        for (int i = 0; i < count; ++i) {
            const uint8_t* e = &file[ifd + 2 + 12 * i];
            if ((e[0] | e[1] << 8) == tag)
                return uint32_t(e[8] | e[9] << 8 | e[10] << 16 | uint32_t(e[11]) << 24);
        }
        return 0u;
    };
    Bytes data(file.begin() + strip(273), file.begin() + strip(273) + strip(279));
    MemoryBytes fd(data);
    TiffByteStream stream(&fd);
    ASSERT_EQ(TiffMhSkipEol(stream), 0);
    Bytes out(pixels.size());
    ASSERT_EQ(TiffMhDecode(stream, out.data(), bytesPerRow, uint32_t(out.size()), true), 0);
    EXPECT_EQ(out, pixels);
}

TEST(TiffDecodeStrip, OtherCompressionsSucceedOnlyForNothing)
{
    EXPECT_FALSE(Decode({1, 2, 3}, Format(7, 3), 3));
    MemoryBytes file(Bytes {0});
    TiffByteStream stream(&file);
    EXPECT_EQ(TiffDecodeStrip(stream, Format(7, 3), nullptr, 0), 0);
}
