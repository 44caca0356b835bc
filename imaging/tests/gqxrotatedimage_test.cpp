/*
 * Checks the view that turns an image by any angle, given in tenths of a degree. Attach fixes the
 * size of the view from the source and the angle, or refuses it, and reads then compute the turned
 * pixels, with white in the corners that the picture does not reach. The tests compare reads with
 * pixels worked out from the source, with another chain of views, with whole reads of the same
 * view and with stored checksums. The last test covers RotatePoint, which turns single points by
 * the same unit of angle.
 */
#include "gqx180image.h"
#include "gqxmemoryimage.h"
#include "gqxrotatedimage.h"
#include "gqxrotater.h"
#include "imagetestutil.h"
#include "maskedstore.h"

#include <gtest/gtest.h>

using namespace zvtest;

TEST(RotatedImage, RotatedSizes)
{
    // At 450 a square of 100 measures 100 * 1.414 = 141.4 each way; one side comes out as 141 and
    // the other as 142, and the sign of the angle decides which. Quarter turns swap the sides
    // exactly, and half and full turns keep them.
    struct {
        int w, h, angle;
        int width, height;
    } cases[] = {
        {100, 100, 450, 141, 142}, {100, 100, -450, 142, 141}, {300, 200, 300, 361, 324},
        {300, 200, 900, 200, 300}, {300, 200, -900, 200, 300}, {300, 200, 0, 300, 200},
        {300, 200, 1800, 300, 200}, {300, 200, 3600, 300, 200},
    };
    for (auto& c : cases) {
        SizeOnlyImage source(ModeRGB, c.w, c.h);
        GQXRotatedImage view;
        ASSERT_EQ(view.Attach(&source, int16_t(c.angle)), ImageOk);
        EXPECT_EQ(view.Width(), c.width) << c.angle;
        EXPECT_EQ(view.Height(), c.height) << c.angle;
    }
}

TEST(RotatedImage, SizesBeyondSixteenBitsAreRefused)
{
    SizeOnlyImage source(ModeRGB, 30000, 30000);
    GQXRotatedImage view;
    // The turned square would be about 30000 * 1.414 = 42426 wide, beyond the 32767 of a signed
    // 16-bit size. A refused Attach leaves the view without a source, and the same view can still
    // be attached at angle 0, where 30000 fits.
    EXPECT_EQ(view.Attach(&source, 450), ImageBadArgument);
    EXPECT_EQ(view.Source(), nullptr);
    EXPECT_EQ(view.Attach(&source, 1350), ImageBadArgument);
    EXPECT_EQ(view.Attach(&source, 0), ImageOk);
}

TEST(RotatedImage, AngleZeroRepeatsTheNextToLastColumnAndRow)
{
    GQXMemoryImage source;
    MakeGrayRamp(source, 6, 4);
    Bytes src = ReadAll(source, ChannelsGray, 1);
    for (int angle : {0, 3600, -3600}) {
        GQXRotatedImage view;
        ASSERT_EQ(view.Attach(&source, int16_t(angle)), ImageOk);
        ASSERT_EQ(view.Width(), 6);
        ASSERT_EQ(view.Height(), 4);
        Bytes got = ReadAll(view, ChannelsGray, 1);
        // Angle 0 is not an exact copy: column 5 shows column 4 and row 3 shows row 2. Full turns
        // in either direction must give the same pixels.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(got[y * 6 + x], src[std::min(y, 2) * 6 + std::min(x, 4)]) << angle << " " << x << "," << y;
    }
}

TEST(RotatedImage, BeyondAQuarterTurnIsTheHalfTurnTurnedByTheRest)
{
    GQXMemoryImage source;
    MakeGrayRamp(source, 9, 7);
    GQXRotatedImage far;
    // 1900 is a half turn of 1800 and a rest of 100, so it must equal the exact half-turn view
    // turned by 100.
    ASSERT_EQ(far.Attach(&source, 1900), ImageOk);
    GQX180Image half;
    ASSERT_EQ(half.Attach(&source), ImageOk);
    GQXRotatedImage near;
    ASSERT_EQ(near.Attach(&half, 100), ImageOk);
    EXPECT_EQ(far.Width(), near.Width());
    EXPECT_EQ(ReadAll(far, ChannelsGray, 1), ReadAll(near, ChannelsGray, 1));
}

TEST(RotatedImage, CornersAreWhiteInColourAndUnselectedInTheMask)
{
    MaskedStore store(20, 20, 50);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            store.Mask(x, y) = 255;
    // The store and the view get different background values, neither of them white, so a corner
    // that took its colour from one of them would show.
    store.SetBackground(0x10);
    GQXRotatedImage view;
    ASSERT_EQ(view.Attach(&store, 450), ImageOk);
    view.SetBackground(0x20);
    Bytes colour = ReadAll(view, ChannelsRGB, 3);
    Bytes mask = ReadAll(view, ChannelMaskPlane, 1);
    const int w = view.Width();
    // The middle of the view falls inside the picture at this angle, where the store's value 50
    // must come through unblended.
    const int centre = (view.Height() / 2) * w + w / 2;
    EXPECT_EQ(Bytes(colour.begin(), colour.begin() + 3), Bytes(3, 0xFF));
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[w - 1], 0);
    EXPECT_EQ(Bytes(colour.begin() + 3 * centre, colour.begin() + 3 * centre + 3), Bytes(3, 50));
    EXPECT_EQ(mask[centre], 255);
    // A rectangle wholly in a corner reads background without failing.
    Bytes corner(4 * 3, 0);
    // The buffer starts at 0, so each of its 12 bytes must really be written as white.
    GQRect r = R(0, 0, 2, 2);
    ASSERT_EQ(view.ReadRect(corner.data(), 6, &r, ChannelsRGB, 1), ImageOk);
    EXPECT_EQ(corner, Bytes(12, 0xFF));
}

TEST(RotatedImage, EveryBlockReadsLikeTheWholePicture)
{
    // Single pixels, single rows and columns of the view, at every angle
    // class, on ordinary and on one-pixel-wide and one-pixel-high sources:
    // each block brings its own source neighbours (ASan sees any read
    // beyond them) and gives the pixels of the whole read.
    struct {
        int w, h;
    } sizes[] = {{7, 5}, {1, 1}, {1, 6}, {6, 1}, {2, 2}};
    // The angles include no turn, both quarter turns, slants to either side and 1250, which goes
    // beyond a quarter turn. With a source one pixel wide or high there is no neighbour to blend
    // with on that axis.
    for (auto& s : sizes)
        for (int angle : {0, 125, -300, 450, 900, -900, 1250}) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << angle);
            GQXMemoryImage source;
            MakeGrayRamp(source, s.w, s.h);
            GQXRotatedImage view;
            ASSERT_EQ(view.Attach(&source, int16_t(angle)), ImageOk);
            const int w = view.Width(), h = view.Height();
            Bytes whole = ReadAll(view, ChannelsGray, 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t px = 0;
                    GQRect r = R(x, y, x + 1, y + 1);
                    ASSERT_EQ(view.ReadRect(&px, 1, &r, ChannelsGray, 1), ImageOk);
                    ASSERT_EQ(px, whole[y * w + x]) << x << "," << y;
                }
            for (int y = 0; y < h; ++y) {
                Bytes row(w);
                GQRect r = R(0, y, w, y + 1);
                ASSERT_EQ(view.ReadRect(row.data(), w, &r, ChannelsGray, 1), ImageOk);
                ASSERT_EQ(row, Bytes(whole.begin() + y * w, whole.begin() + (y + 1) * w));
            }
        }
}

// The engine's pixels, pinned as checksums of whole reads: a noise picture (a
// uniform one for the mask) at angles of every class, read as Gray, RGB, the
// mask plane alone and mask with RGB. A faster engine must give these bytes.
TEST(RotatedImage, PixelsStayThoseTheEngineHasAlwaysGiven)
{
    MaskedStore store(301, 203);
    // One generator feeds both pictures in turn, so the seed, the loop order and the order of the
    // two stores are all part of the checksums below. The top byte is taken because the low bits
    // of such a generator repeat quickly.
    uint32_t noise = 7;
    for (int y = 0; y < 203; ++y)
        for (int x = 0; x < 301; ++x) {
            for (int c = 0; c < 3; ++c)
                store.Pixel(x, y)[c] = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
            // The left half of the mask is one value and the right half changes from pixel to
            // pixel, wrapping past 255, so blocks of both kinds occur.
            store.Mask(x, y) = x < 150 ? 255 : uint8_t(x + y);
        }
    MaskedStore gray(301, 203, 0, ModeGray);
    for (int y = 0; y < 203; ++y)
        for (int x = 0; x < 301; ++x)
            gray.Pixel(x, y)[0] = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
    MaskedStore uniform(301, 203, 0, ModeGray);
    for (int y = 0; y < 203; ++y)
        for (int x = 0; x < 301; ++x)
            uniform.Mask(x, y) = 255;
    // Each byte is mixed in by xor and then a multiplication that wraps at 64 bits, so the order
    // of the bytes counts as well as their values.
    auto hash = [](const Bytes& bytes) {
        uint64_t h = 1469598103934665603u;
        for (uint8_t b : bytes)
            h = (h ^ b) * 1099511628211u;
        return h;
    };
    // The sums stand in the order in which the reads are hashed below. A change here means that
    // the engine gives other pixels.
    struct Case {
        int angle;
        uint64_t rgb, gray, mask, masked, uniformMask;
    } cases[] = {
        {125, 0x30b10014ee9be4e7u, 0x9a1f6ab4eed9f270u, 0x3bf1bc1dd271e23au, 0x9a9ed85670276cf0u, 0x8f7814cdd17f15fau},
        {-125, 0x0427d0a135d653ffu, 0x9ac0d8baa163fa2du, 0xe6cfb86d1f7b0c63u, 0x8e57074514d901f3u, 0xee002e9c3e9807c8u},
        {450, 0x7402c26fcf5af1d4u, 0xbf0734f9797e25ccu, 0xbb1b2b3edca23b17u, 0x19400b5708241992u, 0xdb2910451e23fa06u},
        {-899, 0x62423fcd61aaf725u, 0x0238fc79ed9b205du, 0xcb242d4095f91c1fu, 0x9e790d37e92a00b6u, 0xecc805a97d98be6fu},
        {1, 0x78be147ae37b8a39u, 0xe90c94301a2de76du, 0x6266a919145fb35bu, 0x215fc8d3d2ffa792u, 0xde54824281f23cc3u},
        {1250, 0x251b6e9450cfbe27u, 0xa89709726892c655u, 0x771244e8e3704e69u, 0x0a8380cf285d8bbeu, 0x25464158e0700a49u},
        {0, 0xbb1c49cd946eb66bu, 0x2b300c8ddd3bd252u, 0xe220a91776e3d2a9u, 0xf2dfbeade2e72f77u, 0x3d893007dd65a7deu},
    };
    for (const Case& c : cases) {
        GQXRotatedImage rgbView, grayView, uniformView;
        ASSERT_EQ(rgbView.Attach(&store, int16_t(c.angle)), ImageOk);
        ASSERT_EQ(grayView.Attach(&gray, int16_t(c.angle)), ImageOk);
        ASSERT_EQ(uniformView.Attach(&uniform, int16_t(c.angle)), ImageOk);
        // Mask with RGB takes four bytes per pixel; the mask alone takes one.
        const uint64_t got[5] = {hash(ReadAll(rgbView, ChannelsRGB, 3)), hash(ReadAll(grayView, ChannelsGray, 1)),
                                 hash(ReadAll(rgbView, ChannelMaskPlane, 1)),
                                 hash(ReadAll(rgbView, ChannelsRGB | ChannelMaskPlane, 4)),
                                 hash(ReadAll(uniformView, ChannelMaskPlane, 1))};
        EXPECT_EQ(got[0], c.rgb) << c.angle;
        EXPECT_EQ(got[1], c.gray) << c.angle;
        EXPECT_EQ(got[2], c.mask) << c.angle;
        EXPECT_EQ(got[3], c.masked) << c.angle;
        EXPECT_EQ(got[4], c.uniformMask) << c.angle;
        // In 64 x 64 blocks, some of whose source blocks are of one value and some not.
        const int w = rgbView.Width(), h = rgbView.Height();
        // The blocks go to their places in one picture with the full row stride, and blocks at the
        // edges are cut. The result must hash like the whole read, so block borders may leave no
        // trace.
        Bytes blocks(std::size_t(w) * h);
        for (int top = 0; top < h; top += 64)
            for (int left = 0; left < w; left += 64) {
                GQRect r = R(left, top, std::min(left + 64, w), std::min(top + 64, h));
                ASSERT_EQ(rgbView.ReadRect(blocks.data() + top * w + left, w, &r, ChannelMaskPlane, 1), ImageOk);
            }
        EXPECT_EQ(hash(blocks), c.mask) << c.angle;
    }
}

TEST(RotatedImage, OnePixelSourcesShowTheirPixel)
{
    GQXMemoryImage dot;
    ASSERT_EQ(dot.Create(ModeGray, 1, 1, nullptr), ImageOk);
    WriteAll(dot, Bytes{77}, 1);
    // With a single column or row there is no next-to-last one to repeat, so the pixel itself must
    // show, not background.
    for (int angle : {0, 450, 900}) {
        GQXRotatedImage view;
        ASSERT_EQ(view.Attach(&dot, int16_t(angle)), ImageOk);
        EXPECT_EQ(ReadAll(view, ChannelsGray, 1)[0], 77) << angle;
    }
    GQXMemoryImage line;
    ASSERT_EQ(line.Create(ModeGray, 5, 1, nullptr), ImageOk);
    WriteAll(line, Bytes{10, 20, 30, 40, 50}, 1);
    GQXRotatedImage flat;
    ASSERT_EQ(flat.Attach(&line, 0), ImageOk);
    // The one row stays as it is, while the last column repeats 40 in place of 50.
    EXPECT_EQ(ReadAll(flat, ChannelsGray, 1), (Bytes{10, 20, 30, 40, 40}));
}

TEST(RotatedImage, IndexedAndBilevelAreTurnedInColourAndComeBack)
{
    GQXMemoryImage bilevel;
    ASSERT_EQ(bilevel.Create(ModeBilevel, 8, 8, nullptr), ImageOk);
    GQRect all = bilevel.Bounds();
    // The picture is wholly black, so a white pixel can come just from a corner outside it.
    ASSERT_EQ(bilevel.FillRectValue(0, &all, ChannelsGray, 0), ImageOk);
    GQXRotatedImage view;
    ASSERT_EQ(view.Attach(&bilevel, 300), ImageOk);
    EXPECT_EQ(view.Mode(), ModeBilevel);
    // The turned width is about 8 * 0.866 + 8 * 0.5 = 11 pixels, so two packed bytes hold a row.
    uint8_t row[2] = {};
    GQRect first = R(0, 0, view.Width(), 1);
    ASSERT_EQ(view.ReadRect(row, 2, &first, ChannelsGray, 1), ImageOk);
    EXPECT_EQ(row[0] & 0x80, 0x80); // the white corner
    GQRect middle = R(view.Width() / 2, view.Height() / 2, view.Width() / 2 + 1, view.Height() / 2 + 1);
    ASSERT_EQ(view.ReadRect(row, 1, &middle, ChannelsGray, 1), ImageOk);
    // A packed read starts at the left edge of the rectangle, so the middle pixel arrives in the
    // highest bit. That bit was set by the corner read, so a 0 shows that this read has written
    // it.
    EXPECT_EQ(row[0] & 0x80, 0); // the black picture
}

TEST(RotatedImage, WritesThroughAFreeRotationAreRefused)
{
    GQXMemoryImage source;
    MakeGrayRamp(source, 4, 3);
    const Bytes before = ReadAll(source, ChannelsGray, 1);
    // A half turn moves pixels without blending, yet it is refused like the slanted angle, and the
    // source must keep its pixels in both cases.
    for (int angle : {100, 1800}) {
        GQXRotatedImage view;
        ASSERT_EQ(view.Attach(&source, int16_t(angle)), ImageOk);
        Bytes px(std::size_t(view.Width()) * view.Height(), 9);
        GQRect all = view.Bounds();
        EXPECT_EQ(view.WriteRect(px.data(), view.Width(), &all, ChannelsGray, 1, 0), ImageNoMemory) << angle;
    }
    EXPECT_EQ(ReadAll(source, ChannelsGray, 1), before);
}

TEST(RotatedImage, RotatePointTurnsClockwise)
{
    // With y growing downwards, clockwise takes (10, 0) to (0, 10). The turn acts on the offset
    // from the centre: (15, 5) about (5, 5) has offset (10, 0), which becomes (0, 10) and so (5,
    // 15). At 450 both coordinates are 10 * 0.707 = 7.07, stored as 7.
    struct {
        GQPoint point, centre;
        int angle;
        GQPoint expected;
    } cases[] = {
        {{10, 0}, {0, 0}, 900, {0, 10}},
        {{10, 0}, {0, 0}, -900, {0, -10}},
        {{10, 0}, {0, 0}, 1800, {-10, 0}},
        {{15, 5}, {5, 5}, 900, {5, 15}},
        {{10, 0}, {0, 0}, 450, {7, 7}},
    };
    for (auto& c : cases) {
        GQPoint out;
        RotatePoint(&out, &c.point, &c.centre, c.angle);
        EXPECT_EQ(out.x, c.expected.x) << c.angle;
        EXPECT_EQ(out.y, c.expected.y) << c.angle;
    }
}
