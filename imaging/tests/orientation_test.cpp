/*
 * Checks views that turn, mirror, flip or crop the source image they are attached to. Source
 * values that depend on position let a byte read through a view be traced back to the pixel it
 * came from. One helper builds the five orientation views by number, so tests can loop over them.
 * Writes go through a view and are checked by reading back, by looking at the source and by
 * comparing the caller's buffer with a copy.
 */
#include "gqx180image.h"
#include "gqx90limage.h"
#include "gqx90rimage.h"
#include "gqxflipimage.h"
#include "gqxframedimage.h"
#include "gqxmemoryimage.h"
#include "gqxmirrorimage.h"
#include "imagetestutil.h"
#include "maskedstore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zvtest;

namespace {
// Must stay the same formula as in MakeGrayRamp, so that a value names its source pixel: 12 is x =
// 2, y = 1.
uint8_t At(int x, int y) { return uint8_t(10 * y + x); }

// The kinds are 0 half turn, 1 left and 2 right quarter turn, 3 mirror, 4 flip; the case table and
// the kind == 4 check below rely on these numbers. The source stays with the caller and must
// outlive the use of the view.
std::unique_ptr<GQXImage> Attached(int kind, GQXImage* source)
{
    switch (kind) {
    case 0: { auto v = std::make_unique<GQX180Image>(); EXPECT_EQ(v->Attach(source), ImageOk); return v; }
    case 1: { auto v = std::make_unique<GQX90LImage>(); EXPECT_EQ(v->Attach(source), ImageOk); return v; }
    case 2: { auto v = std::make_unique<GQX90RImage>(); EXPECT_EQ(v->Attach(source), ImageOk); return v; }
    case 3: { auto v = std::make_unique<GQXMirrorImage>(); EXPECT_EQ(v->Attach(source), ImageOk); return v; }
    default: { auto v = std::make_unique<GQXFlipImage>(); EXPECT_EQ(v->Attach(source), ImageOk); return v; }
    }
}
} // namespace

TEST(Orientation, PixelMappings)
{
    GQXMemoryImage src;
    MakeGrayRamp(src, 3, 2);
    // View pixel (x, y) shows this source pixel; W = 3, H = 2.
    struct {
        int kind;
        int width, height;
        std::function<uint8_t(int, int)> shows;
    } cases[] = {
        {0, 3, 2, [](int x, int y) { return At(2 - x, 1 - y); }},
        {1, 2, 3, [](int x, int y) { return At(2 - y, x); }},
        {2, 2, 3, [](int x, int y) { return At(y, 1 - x); }},
        {3, 3, 2, [](int x, int y) { return At(2 - x, y); }},
        {4, 3, 2, [](int x, int y) { return At(x, 1 - y); }},
    };
    for (auto& c : cases) {
        auto view = Attached(c.kind, &src);
        ASSERT_EQ(view->Width(), c.width) << c.kind;
        ASSERT_EQ(view->Height(), c.height) << c.kind;
        Bytes all = ReadAll(*view, ChannelsGray, 1);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(all[y * c.width + x], c.shows(x, y)) << "view " << c.kind << " at " << x << "," << y;
        // A single pixel asked alone maps the same way.
        uint8_t one = 0;
        GQRect r = R(1, 1, 2, 2);
        ASSERT_EQ(view->ReadRect(&one, 1, &r, ChannelsGray, 1), ImageOk);
        EXPECT_EQ(one, c.shows(1, 1)) << c.kind;
    }
    // The quarter-turn examples: left, (0,0) is (2,0) and (1,0) is (2,1); right, (0,0) is (0,1).
    EXPECT_EQ(ReadAll(*Attached(1, &src), ChannelsGray, 1)[0], At(2, 0));
    EXPECT_EQ(ReadAll(*Attached(1, &src), ChannelsGray, 1)[1], At(2, 1));
    EXPECT_EQ(ReadAll(*Attached(2, &src), ChannelsGray, 1)[0], At(0, 1));
}

TEST(Orientation, WritesLandTurnedAndLeaveTheBufferAsItWas)
{
    for (int kind = 0; kind < 5; ++kind) {
        GQXMemoryImage src;
        MakeGrayRamp(src, 3, 2);
        auto view = Attached(kind, &src);
        Bytes before = ReadAll(*view, ChannelsGray, 1);
        // The new values run from 100 to 112, so none wraps and none equals an old one.
        Bytes ink = before;
        for (auto& b : ink)
            b = uint8_t(b + 100);
        Bytes copy = ink;
        GQRect all = view->Bounds();
        ASSERT_EQ(view->WriteRect(ink.data(), view->Width(), &all, ChannelsGray, 1, 0), ImageOk);
        // WriteRect takes a writable buffer, so a view could turn the pixels in place; the caller
        // must still find its bytes unchanged.
        EXPECT_EQ(ink, copy) << kind;
        EXPECT_EQ(ReadAll(*view, ChannelsGray, 1), copy) << kind;
    }
}

TEST(Orientation, OnlyTheFlipBlendsThroughTheSelection)
{
    for (int kind = 0; kind < 5; ++kind) {
        MaskedStore store(2, 2, 100);
        store.SetSelectionActive(true); // mask all 0: a blended write changes nothing
        auto view = Attached(kind, &store);
        Bytes ink(12, 200);
        GQRect all = view->Bounds();
        // The last argument of 1 asks for a write through the selection. With the mask at 0 a
        // blend keeps 100, so finding 200 shows that kinds 0 to 3 write straight through.
        ASSERT_EQ(view->WriteRect(ink.data(), 6, &all, ChannelsRGB, 1, 1), ImageOk);
        EXPECT_EQ(store.Pixel(0, 0)[0], kind == 4 ? 100 : 200) << kind;
        // Selection queries are the source's, untransformed.
        EXPECT_TRUE(view->IsSelectionActive());
    }
}

TEST(Orientation, BilevelSourcesStayBilevel)
{
    GQXMemoryImage bits;
    ASSERT_EQ(bits.Create(ModeBilevel, 10, 2, nullptr), ImageOk);
    // Row 0: pixels 0 and 1 white; row 1: pixel 9 white.
    Bytes rows = {0b11000000, 0b00000000, 0b00000000, 0b01000000};
    GQRect all = bits.Bounds();
    ASSERT_EQ(bits.WriteRect(rows.data(), 2, &all, ChannelsGray, 1, 0), ImageOk);

    GQX180Image turned;
    ASSERT_EQ(turned.Attach(&bits), ImageOk);
    EXPECT_EQ(turned.Mode(), ModeBilevel);
    Bytes out(4, 0xAA);
    ASSERT_EQ(turned.ReadRect(out.data(), 2, &all, ChannelsGray, 1), ImageOk);
    // Source row 1 comes first and backwards, so its pixel 9 lands in the top bit. Ten pixels fill
    // one byte and two bits, hence 0xC0 leaves out the six padding bits of each second byte.
    EXPECT_EQ(out[0], 0b10000000);
    EXPECT_EQ(out[1] & 0xC0, 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3] & 0xC0, 0b11000000);

    GQXFlipImage flipped;
    ASSERT_EQ(flipped.Attach(&bits), ImageOk);
    ASSERT_EQ(flipped.ReadRect(out.data(), 2, &all, ChannelsGray, 1), ImageOk);
    // A flip moves rows without shifting bits, so the zero padding written above is compared too.
    EXPECT_EQ(out, (Bytes{0, 0b01000000, 0b11000000, 0}));
}

TEST(CropWindow, ReadsAndWritesAtTheFrame)
{
    GQXMemoryImage src;
    ASSERT_EQ(src.Create(ModeGray, 120, 80, nullptr), ImageOk);
    Bytes px(120 * 80);
    // This is x + y, at most 119 + 79 = 198, so it fits a byte.
    for (int i = 0; i < 120 * 80; ++i)
        px[i] = uint8_t(i % 120 + i / 120);
    WriteAll(src, px, 1);
    auto source = [&](int x, int y) { return uint8_t(x + y); };

    GQXFramedImage window;
    GQRect frame = R(10, 20, 110, 70);
    ASSERT_EQ(window.Attach(&src, &frame), ImageOk);
    EXPECT_EQ(window.Width(), 100);
    EXPECT_EQ(window.Height(), 50);
    uint8_t one = 0;
    GQRect first = R(0, 0, 1, 1);
    ASSERT_EQ(window.ReadRect(&one, 1, &first, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(one, source(10, 20));
    // No clipping of its own: left of the window are the source's pixels.
    Bytes row(10);
    // Window x = -5 is source x = 10 - 5 = 5.
    GQRect beyond = R(-5, 0, 5, 1);
    ASSERT_EQ(window.ReadRect(row.data(), 10, &beyond, ChannelsGray, 1), ImageOk);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(row[i], source(5 + i, 20));
    // Writes are clipped to the window first.
    Bytes ink(20 * 20, 1);
    GQRect corner = R(90, 40, 110, 60);
    ASSERT_EQ(window.WriteRect(ink.data(), 20, &corner, ChannelsGray, 1, 0), ImageOk);
    // The 20 x 20 write is cut to 10 x 10 at the window's corner, source x 100 to 109 and y 60 to
    // 69. The first two checks are opposite corners of that square, the other three are pixels
    // just below, right of and above it.
    Bytes after = ReadAll(src, ChannelsGray, 1);
    EXPECT_EQ(after[60 * 120 + 100], 1);
    EXPECT_EQ(after[69 * 120 + 109], 1);
    EXPECT_EQ(after[70 * 120 + 109], source(109, 70));
    EXPECT_EQ(after[69 * 120 + 110], source(110, 69));
    EXPECT_EQ(after[59 * 120 + 100], source(100, 59));
}
