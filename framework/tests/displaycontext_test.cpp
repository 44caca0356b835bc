/*
 * Checks the contexts that draw pictures through a QPainter, using images in memory as the device.
 * The usual path is Attach, SetViewRect, DrawImage, Flush and Detach, with the view rectangle
 * clipping what is drawn. GQXScreenXDC holds pictures back until Flush, composing them in tile
 * memory or, for a single picture, painting it straight. Expected pixels come from Reference,
 * which makes the same copy in memory, and pixels that must stay untouched are recognised by the
 * surface's starting colour, 1, 2, 3. Later tests cover masks, reuse of the composing image and
 * running out of memory.
 */
#include "displaytesting.h"
#include "gqdcimage.h"
#include "gqxmemorydc.h"
#include "gqxprintdc.h"
#include "gqxscreendc.h"
#include "gqxscreenxdc.h"

#include "imaging/image/imagecopy.h"
#include "imaging/tiles/tmmimages.h"
#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace displaytest;

namespace {

// Makes the size members public, so a test can set sizes without needing a device that has them.
struct ScreenContext : GQXScreenDC {
    using GQXDisplayContext::height_;
    using GQXDisplayContext::width_;
};

// What CopyImageRect gives for the same copy into an RGB memory image.
QImage Reference(GQXImage& picture, const GQRect& src, int w, int h, int quality)
{
    GQXMemoryImage target;
    // EXPECT is used here because the fatal ASSERT macros only work in functions that return void.
    EXPECT_EQ(target.Create(ModeRGB, int16_t(w), int16_t(h), nullptr), 0);
    GQRect all = target.Bounds();
    // The colour channels alone are copied, so a mask in the picture has no influence on the
    // reference. Callers pass quality 0 for nearest neighbour and 1 for bilinear.
    EXPECT_EQ(CopyImageRect(&target, &all, &picture, &src, picture.ChannelFlags() & ChannelsColour, 0, nullptr,
                            quality),
              0);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, PixelOf(target, x, y));
    return out;
}

QImage Region(const QImage& surface, int x, int y, int w, int h)
{
    // The copy is converted because QImage compares formats as well as pixels, and Reference
    // returns RGB32.
    return surface.copy(x, y, w, h).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(DisplayContext, ScaleResolutionRescalesTheSizeUnlessTheOldResolutionIsZero)
{
    // The size grows with the ratio of new to old resolution and is cut to a whole number: 4960 x
    // 4000 / 600 = 33066.7 becomes 33066. With an old resolution of 0 there is no ratio, so the
    // size stays and only the resolution changes. The X and Y forms leave the other direction
    // alone.
    struct Case {
        int16_t xres, yres;
        int32_t width, height;
        enum { Both, X, Y } which;
        int16_t to;
        int32_t wantWidth, wantHeight;
        int16_t wantX, wantY;
    } cases[] = {
        {600, 600, 4960, 7016, Case::Both, 300, 2480, 3508, 300, 300},
        {600, 600, 4960, 7016, Case::Both, 4000, 33066, 46773, 4000, 4000}, // past 16 bits
        {96, 96, 1000, 1000, Case::Both, 72, 750, 750, 72, 72},
        {7, 7, 100, 100, Case::Both, 3, 42, 42, 3, 3}, // 100 x (3/7) = 42.86 truncated
        {0, 0, 640, 480, Case::Both, 300, 640, 480, 300, 300},
        {600, 300, 600, 300, Case::X, 150, 150, 300, 150, 300},
        {600, 300, 600, 300, Case::Y, 150, 600, 150, 600, 150},
        {600, 0, 600, 300, Case::Y, 150, 600, 300, 600, 150},
    };
    for (const Case& c : cases) {
        ScreenContext dc;
        dc.SetXResolution(c.xres);
        dc.SetYResolution(c.yres);
        // Written directly and after the resolutions, so the scaling starts from exactly the size
        // in the row.
        dc.width_ = c.width;
        dc.height_ = c.height;
        if (c.which == Case::Both)
            dc.ScaleResolution(c.to);
        else if (c.which == Case::X)
            dc.ScaleXResolution(c.to);
        else
            dc.ScaleYResolution(c.to);
        SCOPED_TRACE(testing::Message() << c.xres << " -> " << c.to);
        EXPECT_EQ(dc.GetWidth(), c.wantWidth);
        EXPECT_EQ(dc.GetHeight(), c.wantHeight);
        EXPECT_EQ(dc.GetXResolution(), c.wantX);
        EXPECT_EQ(dc.GetYResolution(), c.wantY);
    }
}

TEST(DisplayContext, AttachReadsSizeAndResolutionOfTheDevice)
{
    QImage surface = Surface(321, 123);
    // 7874 dots per metre x 0.0254 is 199.9996 and 3937 gives 99.9998, so the 200 and 100 expected
    // below also show that the resolution is rounded and not cut off.
    surface.setDotsPerMeterX(3937 * 2); // 200 dpi
    surface.setDotsPerMeterY(3937);
    QPainter painter(&surface);
    GQXScreenDC dc;
    dc.Attach(&painter);
    EXPECT_EQ(dc.GetDC(), &painter);
    EXPECT_EQ(dc.GetWidth(), 321);
    EXPECT_EQ(dc.GetHeight(), 123);
    EXPECT_EQ(dc.GetXResolution(), 200);
    EXPECT_EQ(dc.GetYResolution(), 100);
    dc.Detach();
    EXPECT_EQ(dc.GetDC(), nullptr);
}

TEST(DisplayContext, DCImagesAreWriteOnlyAndRefuseWritesOutsideTheirSpan)
{
    // Declared before the contexts, so it is destroyed after them and tiles can still be released.
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    GQXMemoryDC memory;
    GQXScreenDC screen;
    GQXPrintDC printer;
    GQDCImage painter;
    // The images belong to their contexts. None of the contexts is attached here, so the loop
    // tests images that are not open.
    GQXDCImage* images[] = {memory.GetDCImage(), screen.GetDCImage(), printer.GetDCImage()};
    for (GQXDCImage* image : images) {
        uint8_t px[3 * 4] = {};
        GQRect r = R(0, 0, 1, 1);
        // A DC image never hands pixels back, open or not.
        EXPECT_EQ(image->ReadRaw(px, 12, &r, ChannelsRGB, 1), ImageErrorLatched);
        EXPECT_EQ(image->TakeLastError(), ImageNoMemory);
        EXPECT_EQ(image->WriteRaw(px, 12, &r, ChannelsRGB, 1), ImageErrorLatched);
        EXPECT_EQ(image->TakeLastError(), ImageNoMemory);
        EXPECT_EQ(image->Clone(), nullptr);
    }
    uint8_t row[12] = {};
    GQRect one = R(0, 0, 1, 1);
    // This painter image was never created, so it refuses a write in the same way.
    EXPECT_EQ(painter.WriteRaw(row, 12, &one, ChannelsRGB, 1), ImageErrorLatched);
    EXPECT_EQ(painter.TakeLastError(), ImageNoMemory);
    QImage surface = Surface(4, 4);
    QPainter p(&surface);
    screen.Attach(&p);
    // Now the screen context has a painter and a view, and reading its image is still refused.
    ASSERT_EQ(screen.SetViewRect(R(0, 0, 4, 4)), 0);
    uint8_t px[4] = {};
    GQRect r = R(0, 0, 1, 1);
    EXPECT_EQ(screen.GetDCImage()->ReadRect(px, 4, &r, ChannelsRGB, 1), ImageErrorLatched);
    screen.Flush();
}

TEST(DisplayContext, DrawImageOutsideTheViewRectangleDrawsNothing)
{
    auto picture = MakePicture(ModeRGB, 10, 10);
    QImage surface = Surface(40, 40);
    // A copy of its own, so painting on surface cannot change it.
    const QImage before = surface.copy();
    {
        QPainter painter(&surface);
        GQXScreenDC dc;
        dc.Attach(&painter);
        ASSERT_EQ(dc.SetViewRect(R(0, 0, 20, 20)), 0);
        // Right and bottom edges are exclusive: a picture starting at 20 just misses a view that
        // ends at 20, and one ending at 0 misses a view that starts there. Drawing nothing still
        // counts as success and returns 0.
        EXPECT_EQ(dc.DrawImage(R(20, 0, 30, 10), picture.get(), picture->Bounds(), nullptr), 0);
        EXPECT_EQ(dc.DrawImage(R(-10, -10, 0, 0), picture.get(), picture->Bounds(), nullptr), 0);
        // These rectangles do overlap the view, so the unchanged surface shows that the two text
        // calls paint nothing on this context.
        dc.DrawPageText(GQString("page text"), R(0, 0, 40, 40), 12, 0);
        dc.DrawCaption(GQString("caption"), R(0, 0, 40, 40), 12, 0, 0);
        dc.Flush();
    }
    EXPECT_EQ(surface, before);
}

TEST(DisplayContext, PicturesOfEveryModeLandAsTheImageCopyMakesThem)
{
    const ColourMode modes[] = {ModeRGB, ModeGray, ModeIndexed, ModeBilevel};
    for (ColourMode mode : modes) {
        SCOPED_TRACE(mode);
        auto picture = MakePicture(mode, 13, 7);
        // The source is 11 x 6, so the first size below is a plain copy and the second a real
        // enlargement.
        const GQRect src = R(2, 1, 13, 7);
        // Same size, and enlarged (the screen resamples by nearest neighbour,
        // the dialog painter bilinearly).
        for (auto [w, h] : {std::pair{11, 6}, std::pair{25, 17}}) {
            QImage surface = Surface(40, 30);
            {
                QPainter painter(&surface);
                GQXScreenDC dc;
                dc.Attach(&painter);
                // Called before a view rectangle is set, which DrawImageAt does not need. It draws
                // the whole picture, not just src.
                EXPECT_EQ(dc.DrawImageAt(R(5, 4, 5 + w, 4 + h), picture.get(), nullptr), 0);
                ASSERT_EQ(dc.SetViewRect(R(0, 0, 40, 30)), 0);
                EXPECT_EQ(dc.DrawImage(R(10, 8, 10 + w, 8 + h), picture.get(), src, nullptr), 0);
                dc.Flush();
            }
            EXPECT_EQ(Region(surface, 10, 8, w, h), Reference(*picture, src, w, h, 0));
            // The pixel just past the lower right corner keeps the starting colour, so nothing was
            // painted beyond the destination.
            EXPECT_EQ(surface.pixel(10 + w, 8 + h), qRgb(1, 2, 3));
            // The second picture starts at 10, 8 and covers the rest of this one, which started at
            // 5, 4. Only the 5 x 4 pixels between the two corners are left to compare.
            EXPECT_EQ(Region(surface, 5, 4, 5, 4), Reference(*picture, picture->Bounds(), w, h, 0).copy(0, 0, 5, 4))
                << "DrawImageAt";

            QImage dialog = Surface(40, 30);
            {
                QPainter painter(&dialog);
                GQDCImage image;
                ASSERT_EQ(image.Create(picture->Palette()), 0);
                EXPECT_EQ(image.DrawTo(&painter, R(3, 2, 3 + w, 2 + h), picture.get(), src, nullptr), 0);
            }
            // The same source and size as above, but compared with the bilinear copy.
            EXPECT_EQ(Region(dialog, 3, 2, w, h), Reference(*picture, src, w, h, 1));
            EXPECT_EQ(dialog.pixel(3 + w, 2), qRgb(1, 2, 3));
        }
    }
}

TEST(DisplayContext, ADestinationStickingOutOfTheViewKeepsItsScale)
{
    auto picture = MakePicture(ModeRGB, 20, 10);
    // Drawn whole at twice its size, the expected picture.
    const QImage whole = Reference(*picture, picture->Bounds(), 40, 20, 0);
    // The destinations are all 40 x 20, so the scale is 2 in each case however much is cut off. If
    // only the visible part were scaled to fit, the pixels would move.
    struct Case {
        GQRect view, dst;
    } cases[] = {
        {R(0, 0, 25, 20), R(-10, 0, 30, 20)},  // left part outside
        {R(0, 0, 25, 20), R(5, -7, 45, 13)},   // top and right outside
        {R(3, 2, 17, 15), R(-11, -3, 29, 17)}, // odd offsets on every side
    };
    for (const Case& c : cases) {
        QImage surface = Surface(40, 30);
        {
            QPainter painter(&surface);
            GQXScreenDC dc;
            dc.Attach(&painter);
            ASSERT_EQ(dc.SetViewRect(c.view), 0);
            EXPECT_EQ(dc.DrawImage(c.dst, picture.get(), picture->Bounds(), nullptr), 0);
            dc.Flush();
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inView = c.view.Contains(x, y) && c.dst.Contains(x, y);
                // The expected pixel is found by its distance from the destination's own corner,
                // even when that lies outside the view. In the first case column 0 is column 10 of
                // the whole picture, because the destination starts at -10.
                const QRgb want = inView ? whole.pixel(x - c.dst.left, y - c.dst.top) : qRgb(1, 2, 3);
                ASSERT_EQ(surface.pixel(x, y), want) << x << "," << y << " view " << c.view.left;
            }
    }
}

TEST(DisplayContext, ComposedPicturesReachTheSurfaceOnlyAtFlush)
{
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    auto picture = MakePicture(ModeGray, 30, 20);
    QImage surface = Surface(50, 40);
    QPainter painter(&surface);
    GQXScreenXDC dc;
    dc.Attach(&painter);
    ASSERT_EQ(dc.SetViewRect(R(10, 10, 40, 30)), 0);
    EXPECT_EQ(dc.DrawImage(R(10, 10, 40, 30), picture.get(), picture->Bounds(), nullptr), 0);
    // Still the starting colour, as DrawImage has only put the picture into the context so far.
    EXPECT_EQ(surface.pixel(10, 10), qRgb(1, 2, 3));
    EXPECT_EQ(dc.Flush(), 0);
    // The painter is ended before the finished surface is read.
    painter.end();
    EXPECT_EQ(Region(surface, 10, 10, 30, 20), Reference(*picture, picture->Bounds(), 30, 20, 0));
}

// A view repaints through one context: the composing image is kept while the
// size stays, yet every repaint starts from white with an opaque mask, as on a
// new image; another size or the context's end releases it.
TEST(DisplayContext, TheComposingImageIsKeptBetweenRepaintsOfOneSizeAndStartsAsNew)
{
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    auto picture = MakePicture(ModeRGB, 30, 20);
    // A copy of the picture with a mask: the left half covers fully and the right half not at all.
    GQXTmmImage masked;
    ASSERT_EQ(masked.CopyFrom(picture.get(), nullptr), 0);
    GQRect left = R(0, 0, 15, 20), right = R(15, 0, 30, 20);
    masked.FillRectValue(255, &left, ChannelMaskPlane, 0);
    masked.FillRectValue(0, &right, ChannelMaskPlane, 0);
    const QRgb white = qRgb(255, 255, 255);

    QImage surface = Surface(40, 30);
    // Kept outside the block, because it is tried again after the context has gone.
    int16_t handle = 0;
    {
        GQXScreenXDC dc;
        // The reference stays usable through the repaints, since the context keeps this object and
        // at most replaces the tiles behind it.
        GQXTmmImage& composed = dc.Layer().Image().Tiles();
        // One repaint as a view does it, with a new painter each time but the same context. Detach
        // comes before the painter is destroyed, so the context does not hold on to a dead one.
        auto repaint = [&](const GQRect& view, bool maskMode, const GQRect& dst, GQXImage* image) {
            QPainter painter(&surface);
            dc.Attach(&painter);
            ASSERT_EQ(dc.SetViewRect(view), 0);
            dc.SetMaskMode(maskMode);
            EXPECT_EQ(dc.DrawImage(dst, image, image->Bounds(), nullptr), 0);
            EXPECT_EQ(dc.Flush(), 0);
            dc.Detach();
        };
        // The whole view drawn, in mask mode: the right half keeps the white beneath.
        repaint(R(0, 0, 30, 20), true, R(0, 0, 30, 20), &masked);
        handle = composed.GetTmmHandle();
        ASSERT_NE(handle, 0);
        EXPECT_EQ(surface.pixel(3, 3), PixelOf(*picture, 3, 3));
        // The mask is 0 here, so the white that the composing image starts with must come through,
        // not the surface's old colour.
        EXPECT_EQ(surface.pixel(20, 3), white);

        // Same size, a small picture only: nothing of the last repaint shows through.
        auto small = MakePicture(ModeGray, 4, 4);
        repaint(R(0, 0, 30, 20), false, R(5, 5, 9, 9), small.get());
        // The same handle means that the image was used again and not made anew.
        EXPECT_EQ(composed.GetTmmHandle(), handle);
        // White all over with the 4 x 4 picture at 5, 5. Any pixel left from the larger picture of
        // the first repaint would differ.
        QImage expected(30, 20, QImage::Format_RGB32);
        expected.fill(white);
        const QImage inner = Reference(*small, small->Bounds(), 4, 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                expected.setPixel(5 + x, 5 + y, inner.pixel(x, y));
        EXPECT_EQ(Region(surface, 0, 0, 30, 20), expected);
        EXPECT_FALSE(composed.IsSelectionActive());
        // Read row by row: the mask has to be 255 everywhere, also where this repaint drew
        // nothing.
        for (int y = 0; y < 20; ++y) {
            uint8_t row[30] = {};
            GQRect r = R(0, y, 30, y + 1);
            ASSERT_EQ(composed.ReadRect(row, 30, &r, ChannelMaskPlane, 1), 0);
            EXPECT_TRUE(std::all_of(row, row + 30, [](uint8_t m) { return m == 255; })) << "mask row " << y;
        }

        // Another size: a new image of that size in place of the old one.
        repaint(R(10, 10, 20, 15), false, R(10, 10, 20, 15), picture.get());
        // The view runs from 10 to 20 and from 10 to 15, so the image is 10 by 5; its size is that
        // of the view, not of the surface.
        EXPECT_EQ(composed.Width(), 10);
        EXPECT_EQ(composed.Height(), 5);
        EXPECT_EQ(Region(surface, 10, 10, 10, 5), Reference(*picture, picture->Bounds(), 10, 5, 0));
        handle = composed.GetTmmHandle();
        ASSERT_NE(handle, 0);
    }
    // The context has been destroyed, so its last handle can no longer be selected and the call
    // returns a negative value.
    EXPECT_LT(TmmSelectImage(handle), 0);
}

// A picture drawn alone goes straight into the device's pixels, yet paints
// exactly what composing it paints, for every mode, whether it fills the view
// or sticks out of it, from memory or from tiles; nothing reaches the
// surface when it fails.
TEST(DisplayContext, APictureDrawnAlonePaintsWhatComposingItPaints)
{
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    // Destinations are relative to the view's corner. In the 40 x 30 view, 0, 0, 40, 30 fills it
    // exactly, -9, 5, 30, 41 sticks out at the left and bottom, and 10, -4, 50, 20 at the top and
    // right.
    struct Case {
        ColourMode mode;
        GQRect dst;
        bool fromTiles;
    } cases[] = {
        {ModeRGB, R(4, 3, 36, 27), false},   {ModeGray, R(0, 0, 40, 30), false},
        {ModeBilevel, R(-9, 5, 30, 41), false}, {ModeIndexed, R(10, -4, 50, 20), false},
        {ModeRGB, R(2, 2, 17, 13), true},    {ModeRGB, R(50, 50, 60, 60), false}, // misses the view
    };
    const GQRect view = R(5, 5, 45, 35);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.fromTiles ? " from tiles" : ""));
        auto memory = MakePicture(c.mode, 23, 17);
        // Declared outside the if, because picture may point to it until the last paint of this
        // case.
        GQXTmmImage tiled;
        GQXImage* picture = memory.get();
        if (c.fromTiles) {
            ASSERT_EQ(tiled.CopyFrom(memory.get(), nullptr), 0);
            picture = &tiled;
        }
        GQXScreenXDC dc;
        // Paints the case on a new surface each time but through the same context, so later calls
        // also test what the context kept from earlier ones.
        auto paint = [&](bool compose) {
            QImage surface = Surface(50, 40);
            QPainter painter(&surface);
            dc.Attach(&painter);
            EXPECT_EQ(dc.SetViewRect(view), 0);
            GQRect shifted = c.dst;
            shifted.Offset(view.left, view.top);
            EXPECT_EQ(dc.DrawImage(shifted, picture, picture->Bounds(), nullptr), 0);
            // This has to come between DrawImage and Flush. Asking for the layer forces the
            // waiting picture into the composing image; without it Flush may paint the picture
            // directly.
            if (compose)
                dc.Layer(); // a look at the layer composes the picture
            EXPECT_EQ(dc.Flush(), 0);
            dc.Detach();
            return surface;
        };
        QImage alone = paint(false);
        EXPECT_EQ(alone, paint(true));
        EXPECT_EQ(alone, paint(false)); // and again on the kept frame
        EXPECT_EQ(alone.pixel(0, 0), qRgb(1, 2, 3)); // outside the view
    }
    // A failure paints nothing.
    auto picture = MakePicture(ModeRGB, 23, 17);
    QImage surface = Surface(50, 40);
    const QImage before = surface.copy();
    QPainter painter(&surface);
    GQXScreenXDC dc;
    dc.Attach(&painter);
    ASSERT_EQ(dc.SetViewRect(view), 0);
    EXPECT_EQ(dc.DrawImage(view, picture.get(), picture->Bounds(), nullptr), 0);
    // From here the next allocation fails, and -1 lifts the limit again. The result is stored and
    // checked afterwards, so that only Flush runs without memory.
    platform::FailAllocationsAfter(0);
    int flushed = dc.Flush();
    platform::FailAllocationsAfter(-1);
    EXPECT_NE(flushed, 0);
    painter.end();
    EXPECT_EQ(surface, before);
}

TEST(DisplayContext, InMaskModeAPictureBlendsByItsMaskAndLeavesTheMaskOpaque)
{
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    // The lower picture gets no mask values here. The pure red expected at 6, 1 relies on a new
    // image having an opaque mask.
    GQXTmmImage below, above;
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    ASSERT_EQ(below.Create(ModeRGB, 8, 8, nullptr), 0);
    ASSERT_EQ(above.Create(ModeRGB, 8, 8, nullptr), 0);
    GQRect all = R(0, 0, 8, 8);
    below.FillRectColor(red, &all, ChannelsRGB, 0);
    above.FillRectColor(blue, &all, ChannelsRGB, 0);
    // The upper picture: its left half fully covering, its right half at 0 (not at all).
    GQRect left = R(0, 0, 4, 8), right = R(4, 0, 8, 8);
    above.FillRectValue(255, &left, ChannelMaskPlane, 0);
    above.FillRectValue(0, &right, ChannelMaskPlane, 0);
    GQRect soft = R(0, 4, 4, 8);
    // Written after the left half was set to 255, so it replaces the value in the lower part only.
    // The order of the fills matters.
    above.FillRectValue(128, &soft, ChannelMaskPlane, 0);

    QImage surface = Surface(8, 8);
    QPainter painter(&surface);
    GQXScreenXDC dc;
    dc.Attach(&painter);
    ASSERT_EQ(dc.SetViewRect(all), 0);
    dc.SetMaskMode(true);
    EXPECT_TRUE(dc.GetMaskMode());
    EXPECT_EQ(dc.DrawImage(all, &below, all, nullptr), 0);
    EXPECT_EQ(dc.DrawImage(all, &above, all, nullptr), 0);
    GQXTmmImage& composed = dc.Layer().Image().Tiles();
    // The mask of the pictures decides how they blend but must not be copied along: the composed
    // image stays at 255 even where the upper picture had 0 or 128.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t m = 0;
            GQRect px = R(x, y, x + 1, y + 1);
            ASSERT_EQ(composed.ReadRect(&m, 1, &px, ChannelMaskPlane, 1), 0);
            EXPECT_EQ(m, 255) << x << "," << y;
        }
    EXPECT_FALSE(composed.IsSelectionActive());
    EXPECT_EQ(dc.Flush(), 0);
    painter.end();
    EXPECT_EQ(surface.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(6, 1), qRgb(255, 0, 0));
    // Here the mask is 128, so blue gets 255 x 128 / 255 = 128 and red keeps the remaining 127.
    // The tolerance of 2 leaves room for rounding.
    QRgb half = surface.pixel(1, 6);
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_NEAR(qBlue(half), 128, 2);
}

TEST(DisplayContext, FlushAfterAFailureStillReleasesTheComposingImage)
{
    TileMemory tiles;
    ASSERT_TRUE(tiles.started);
    auto picture = MakePicture(ModeRGB, 50, 50);
    QImage surface = Surface(60, 60);
    const QImage before = surface.copy();
    QPainter painter(&surface);
    GQXScreenXDC dc;
    dc.Attach(&painter);
    // A composing image larger than the tile memory can describe.
    EXPECT_NE(dc.SetViewRect(R(0, 0, 32000, 32000)), 0);
    // The failure of SetViewRect is still reported by Flush, and after that the context accepts a
    // new view rectangle.
    EXPECT_NE(dc.Flush(), 0);
    EXPECT_EQ(dc.Layer().Image().Tiles().GetTmmHandle(), 0);
    // Memory running out while the composed picture goes to the surface.
    ASSERT_EQ(dc.SetViewRect(R(0, 0, 50, 50)), 0);
    EXPECT_EQ(dc.DrawImage(R(0, 0, 50, 50), picture.get(), picture->Bounds(), nullptr), 0);
    // Asking for the layer makes the context compose, so there really is an image in tile memory
    // for the failing Flush to release.
    EXPECT_NE(dc.Layer().Image().Tiles().GetTmmHandle(), 0);
    platform::FailAllocationsAfter(0);
    int flushed = dc.Flush();
    platform::FailAllocationsAfter(-1);
    EXPECT_NE(flushed, 0);
    // The handle is 0 again and the image no longer begun, although Flush failed; otherwise the
    // tiles would stay taken.
    EXPECT_EQ(dc.Layer().Image().Tiles().GetTmmHandle(), 0);
    EXPECT_FALSE(dc.Layer().Image().IsBegun());
    EXPECT_EQ(surface, before);
    // The context works again afterwards.
    ASSERT_EQ(dc.SetViewRect(R(0, 0, 5, 5)), 0);
    // Source and destination are both 5 x 5, so nothing is scaled and pixel 4, 4 of the surface
    // must equal pixel 4, 4 of the picture.
    EXPECT_EQ(dc.DrawImage(R(0, 0, 5, 5), picture.get(), R(0, 0, 5, 5), nullptr), 0);
    EXPECT_EQ(dc.Flush(), 0);
    painter.end();
    EXPECT_EQ(surface.pixel(4, 4), PixelOf(*picture, 4, 4));
}
