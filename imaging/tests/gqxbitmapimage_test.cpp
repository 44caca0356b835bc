/*
 * Tests an image kept as a packed DIB, one block holding header, colour table and bottom-up rows.
 * Some tests create an image and inspect the raw bytes between LockBits and UnlockBits; others
 * build a block by hand with MakeDib and pass it to AttachDib, which must either accept it or
 * refuse it untouched. A block belongs to the image once attached and to the caller again after a
 * refusal or DetachDib, so only those paths free it or hand it on. The last test corrupts headers
 * at random to exercise the bounds checks.
 */
#include "gqpalette.h"
#include "gqxbitmapimage.h"
#include "imagetestutil.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace zvtest;

namespace {
// Stores the low byte first, as DIB header fields require, whatever the byte order of the host:
// 2952 becomes 0x88, 0x0B, 0, 0.
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A packed DIB built by hand: header fields as given, then a table of
// `tableEntries` quads from table(i), then rows of zeros.
struct DibSpec {
    // The fields are written as given, even when they contradict each other or the block's real
    // size. The defaults describe a valid 2 by 2 picture of 24 bits a pixel, so a test names only
    // what it changes.
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    int32_t pixelsPerMetre = 2952;
    uint32_t colours = 0;
    int tableEntries = 0;
    std::function<GQColour(int)> table = [](int i) { return GQColour{uint8_t(i), uint8_t(i), uint8_t(i)}; };
    long sizeAdjust = 0; // bytes added to (or cut from) the block
};
// Returns the block unlocked; the caller owns it until an AttachDib succeeds.
platform::BlockHandle MakeDib(const DibSpec& s)
{
    // Bits are rounded up to whole bytes, then to a multiple of four: 3 pixels of 24 bits take 9
    // bytes, so a stride of 12.
    const int stride = ((s.bitCount * s.width + 7) / 8 + 3) & ~3;
    const long rows = long(stride) * (s.height > 0 ? s.height : -s.height);
    // At least 40 header bytes are reserved even when a smaller size is stated, because all the
    // fields below are written regardless.
    const long size = long(std::max<uint32_t>(s.headerSize, 40)) + 4L * s.tableEntries + rows + s.sizeAdjust;
    platform::BlockHandle block = platform::BlockAlloc(std::size_t(size), true);
    auto* h = static_cast<uint8_t*>(platform::BlockLock(block));
    Put32(h, s.headerSize);
    Put32(h + 4, uint32_t(s.width));
    Put32(h + 8, uint32_t(s.height));
    h[12] = 1;
    h[14] = uint8_t(s.bitCount);
    Put32(h + 16, s.compression);
    Put32(h + 24, uint32_t(s.pixelsPerMetre));
    Put32(h + 28, uint32_t(s.pixelsPerMetre));
    Put32(h + 32, s.colours);
    // The table starts after the stated header size, so a larger header moves it along.
    uint8_t* table = h + std::max<uint32_t>(s.headerSize, 40);
    for (int i = 0; i < s.tableEntries; ++i) {
        GQColour c = s.table(i);
        table[4 * i] = c.blue, table[4 * i + 1] = c.green, table[4 * i + 2] = c.red;
    }
    platform::BlockUnlock(block);
    return block;
}
} // namespace

TEST(BitmapImage, CreateWritesAnExactHeader)
{
    GQXBitmapImage image;
    ASSERT_EQ(image.Create(ModeRGB, 3, 1, nullptr), ImageOk);
    EXPECT_EQ(image.RowStride(), 12); // 9 bytes padded to 12
    uint8_t* header = nullptr;
    uint8_t* bits = image.LockBits(&header);
    ASSERT_TRUE(bits);
    // After the bit count of 24 and a zero compression comes the size of the rows, 12. The
    // resolution 0x0B88 is 2952 pixels a metre, which is 75 dpi (2952.75) cut to a whole number.
    const Bytes expected = {40, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                            12, 0, 0, 0, 0x88, 0x0B, 0, 0, 0x88, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(header, header + 40), expected);
    EXPECT_EQ(bits, header + 40);
    image.UnlockBits();
    EXPECT_EQ(platform::BlockSize(image.Dib()), 52u);

    GQXBitmapImage gray;
    ASSERT_EQ(gray.Create(ModeGray, 2, 2, nullptr), ImageOk);
    EXPECT_EQ(gray.BitsOffset(), 40u + 1024u);
    gray.LockBits(&header);
    // A gray image carries a full ramp of 256 four-byte entries, and entry 7 is found 28 bytes
    // into it.
    EXPECT_EQ(Bytes(header + 40 + 4 * 7, header + 40 + 4 * 8), (Bytes{7, 7, 7, 0}));
    gray.UnlockBits();
}

TEST(BitmapImage, RowsAreBottomUpInBlueGreenRedOrder)
{
    GQXBitmapImage image;
    ASSERT_EQ(image.Create(ModeRGB, 2, 2, nullptr), ImageOk);
    WriteAll(image, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3);
    EXPECT_EQ(ReadAll(image, ChannelsRGB, 3), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The 255s expected at the end of the row are padding: a row has 6 bytes of pixels, and
    // WriteAll supplies nothing for the other two.
    uint8_t* bits = image.LockBits(nullptr);
    // DIB row 0 is image row 1, stored B, G, R and padded to 8 bytes.
    EXPECT_EQ(Bytes(bits, bits + 8), (Bytes{9, 8, 7, 12, 11, 10, 255, 255}));
    EXPECT_EQ(Bytes(bits + 8, bits + 14), (Bytes{3, 2, 1, 6, 5, 4}));
    image.UnlockBits();
}

TEST(BitmapImage, RoundTripReadsSeventyFourDpi)
{
    GQXBitmapImage image;
    ASSERT_EQ(image.Create(ModeBilevel, 9, 3, nullptr), ImageOk);
    EXPECT_EQ(image.Resolution(), 75);
    platform::BlockHandle dib = image.DetachDib();
    EXPECT_EQ(image.Dib(), nullptr);
    GQXBitmapImage again;
    ASSERT_EQ(again.AttachDib(dib), ImageOk);
    // The header holds only whole pixels a metre: 2952 * 0.0254 is 74.98, which is cut to 74, so
    // one dpi is lost on the way through the DIB.
    EXPECT_EQ(again.Resolution(), 74);
    EXPECT_EQ(again.Mode(), ModeBilevel);
    EXPECT_EQ(again.Width(), 9);
    // Two table entries of four bytes follow the 40-byte header.
    EXPECT_EQ(again.BitsOffset(), 48u);
}

TEST(BitmapImage, EightBitDibsAreGrayOrIndexed)
{
    GQXBitmapImage ramp;
    ASSERT_EQ(ramp.AttachDib(MakeDib({.bitCount = 8, .colours = 256, .tableEntries = 256})), ImageOk);
    EXPECT_EQ(ramp.Mode(), ModeGray);

    GQXBitmapImage tinted;
    // A colour count of 0 stands for the full table, 256 entries at 8 bits, so the palette must
    // still come out with 256.
    DibSpec spec{.bitCount = 8, .colours = 0, .tableEntries = 256};
    // A single green value one step off the ramp is enough to make the image Indexed instead of
    // Gray.
    spec.table = [](int i) { return GQColour{uint8_t(i), uint8_t(i == 9 ? 10 : i), uint8_t(i)}; };
    ASSERT_EQ(tinted.AttachDib(MakeDib(spec)), ImageOk);
    EXPECT_EQ(tinted.Mode(), ModeIndexed);
    EXPECT_EQ(tinted.Palette()->Count(), 256);
    EXPECT_EQ(tinted.Palette()->Entry(9).green, 10);

    GQXBitmapImage sixteen;
    // These sixteen entries also run (i, i, i), but a ramp that stops short of 256 does not count
    // as Gray.
    ASSERT_EQ(sixteen.AttachDib(MakeDib({.width = 4, .bitCount = 8, .colours = 16, .tableEntries = 16})), ImageOk);
    EXPECT_EQ(sixteen.Mode(), ModeIndexed);
    EXPECT_EQ(sixteen.Palette()->Count(), 16);
    EXPECT_EQ(sixteen.BitsOffset(), 40u + 64u);
}

TEST(BitmapImage, MalformedDibsAreRefusedAndStayTheCallers)
{
    // Each case departs from the valid default in one respect, with companion fields set where the
    // fault needs them. For the oversized header, 4000 + 16 bytes of rows - 3960 leaves a block of
    // 56 bytes that claims a 4000-byte header.
    struct {
        const char* what;
        DibSpec spec;
    } cases[] = {
        {"16 bits", {.bitCount = 16}},
        {"4 bits", {.bitCount = 4, .colours = 16, .tableEntries = 16}},
        {"0 bits", {.bitCount = 0}},
        {"short header size", {.headerSize = 12}},
        {"header beyond the block", {.headerSize = 4000, .sizeAdjust = -3960}},
        {"compressed", {.bitCount = 8, .compression = 1, .colours = 2, .tableEntries = 2}},
        {"top-down", {.height = -2}},
        {"no rows", {.height = 0}},
        {"zero width", {.width = 0}},
        {"too many colours", {.bitCount = 8, .colours = 300, .tableEntries = 300}},
        {"1-bit with a big table", {.bitCount = 1, .colours = 5, .tableEntries = 5}},
        {"table beyond the block", {.bitCount = 8, .colours = 256, .tableEntries = 2}},
        {"rows beyond the block", {.sizeAdjust = -1}},
    };
    for (auto& c : cases) {
        platform::BlockHandle dib = MakeDib(c.spec);
        GQXBitmapImage image;
        // The return value says only that an error was latched; TakeLastError gives the reason.
        EXPECT_EQ(image.AttachDib(dib), ImageErrorLatched) << c.what;
        EXPECT_EQ(image.TakeLastError(), ImageBadArgument) << c.what;
        EXPECT_EQ(image.Dib(), nullptr) << c.what;
        // BlockUnlock returns false when there is no lock to release, so true would mean the
        // refused attach had kept its own. This has to be asked before the block is freed.
        EXPECT_FALSE(platform::BlockUnlock(dib)) << c.what << ": left locked";
        platform::BlockFree(dib);
    }
    // Too small for even a header.
    platform::BlockHandle tiny = platform::BlockAlloc(8, true);
    GQXBitmapImage image;
    EXPECT_EQ(image.AttachDib(tiny), ImageErrorLatched);
    platform::BlockFree(tiny);
}

TEST(BitmapImage, ThirtyTwoBitDibsFromElsewhereAreRgb)
{
    // This DIB and the CMYK one below both have 32 bits a pixel, so the bit count alone cannot
    // settle the mode.
    platform::BlockHandle dib = MakeDib({.width = 1, .height = 1, .bitCount = 32});
    auto* h = static_cast<uint8_t*>(platform::BlockLock(dib));
    h[40] = 30, h[41] = 20, h[42] = 10, h[43] = 99; // B, G, R, spare
    platform::BlockUnlock(dib);
    GQXBitmapImage image;
    ASSERT_EQ(image.AttachDib(dib), ImageOk);
    EXPECT_EQ(image.Mode(), ModeRGB);
    EXPECT_EQ(image.ChannelFlags(), ChannelsRGB);
    EXPECT_EQ(ReadAll(image, ChannelsRGB, 3), (Bytes{10, 20, 30}));
    WriteAll(image, {1, 2, 3}, 3);
    uint8_t* bits = image.LockBits(nullptr);
    // Writing RGB changes three bytes of the pixel and must leave the spare fourth at 99.
    EXPECT_EQ(Bytes(bits, bits + 4), (Bytes{3, 2, 1, 99}));
    image.UnlockBits();

    // The program's own CMYK pictures make the round trip as CMYK.
    GQXBitmapImage cmyk;
    ASSERT_EQ(cmyk.Create(ModeCMYK, 2, 1, nullptr), ImageOk);
    WriteAll(cmyk, {1, 2, 3, 4, 5, 6, 7, 8}, 4);
    GQXBitmapImage back;
    ASSERT_EQ(back.AttachDib(cmyk.DetachDib()), ImageOk);
    EXPECT_EQ(back.Mode(), ModeCMYK);
    EXPECT_EQ(ReadAll(back, ChannelsCMYK, 4), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(BitmapImage, IndexedCreateClonesAndMemory)
{
    GQPalette palette(3);
    palette.SetEntry(2, 200, 100, 50);
    GQXBitmapImage image;
    ASSERT_EQ(image.Create(ModeIndexed, 5, 2, &palette), ImageOk);
    uint8_t* header = nullptr;
    image.LockBits(&header);
    // Entry 2 lies 8 bytes into the table and is stored blue, green, red, zero. Header byte 32 is
    // the low byte of the colour count, here the palette's 3.
    EXPECT_EQ(Bytes(header + 40 + 8, header + 40 + 12), (Bytes{50, 100, 200, 0}));
    EXPECT_EQ(header[32], 3);
    image.UnlockBits();
    // An Indexed image cannot be made without a palette, and Create returns the reason directly
    // instead of latching it.
    EXPECT_EQ(image.Create(ModeIndexed, 5, 2, nullptr), ImageBadArgument);

    ASSERT_EQ(image.Create(ModeGray, 4, 4, nullptr), ImageOk);
    std::unique_ptr<GQXImage> copy(image.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(ReadAll(*copy, ChannelsGray, 1), ReadAll(image, ChannelsGray, 1));
    // With no memory to be had, Clone gives null and Create returns its own error code; the switch
    // is reset afterwards so that later tests can allocate.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(image.Clone(), nullptr);
    GQXBitmapImage none;
    EXPECT_EQ(none.Create(ModeRGB, 100, 100, nullptr), ImageNoMemory);
    platform::FailAllocationsAfter(-1);
}

TEST(BitmapImage, MutatedHeadersAreRefusedOrReadSafely)
{
    // Random header bytes over a valid 8-bit DIB: whatever attaches must
    // read and write inside its block (the sanitizer watches).
    uint32_t seed = 2024;
    // The fixed seed and the wrap-around of 32-bit arithmetic give the same headers on each run,
    // so a failure can be repeated.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int attached = 0;
    for (int round = 0; round < 1000; ++round) {
        DibSpec spec{.width = 5, .height = 3, .bitCount = 8, .colours = 16, .tableEntries = 16};
        // The range is -24 to 31. The rows take 3 * 8 = 24 bytes, so the deepest cut still leaves
        // the header and the 16 table entries, which MakeDib itself writes.
        spec.sizeAdjust = long(next() % 56) - 24; // at most the rows cut short
        platform::BlockHandle dib = MakeDib(spec);
        auto* h = static_cast<uint8_t*>(platform::BlockLock(dib));
        for (int k = 0; k < 2; ++k) {
            int at = int(next() % 40);
            // The value comes from the top byte because the low bits of such a generator repeat
            // after short periods.
            h[at] = uint8_t(next() >> 24);
        }
        platform::BlockUnlock(dib);
        GQXBitmapImage image;
        if (image.AttachDib(dib) != ImageOk) {
            // A refused block is still the caller's; an accepted one goes with the image and must
            // not be freed here.
            platform::BlockFree(dib);
            continue;
        }
        ++attached;
        // Four bytes a pixel leave room for the widest pixel layout.
        Bytes pixels(std::size_t(image.Width()) * image.Height() * 4);
        GQRect all = image.Bounds();
        const int n = image.Mode() == ModeBilevel ? 1 : (image.ColourChannels() == ChannelsRGB ? 3 : 1);
        EXPECT_EQ(image.ReadRect(pixels.data(), image.Width() * n, &all, image.ColourChannels(), 1), ImageOk);
        EXPECT_EQ(image.WriteRect(pixels.data(), image.Width() * n, &all, image.ColourChannels(), 1, 0), ImageOk);
    }
    EXPECT_GT(attached, 40); // both outcomes were exercised
    EXPECT_LT(attached, 1000);
}
