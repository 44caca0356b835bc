/*
 * Follows text from its font defaults through line splitting and layout to the rendered mask.
 * GQXText takes its default font from the current TextEnvironment, so tests that depend on sizes
 * fix the screen and country before they create a text. Measuring and drawing also need a
 * QApplication, which those tests build themselves. Rendering returns a new picture: its mask
 * holds the share of each pixel covered by ink, and ExpectedCoverage works out the same share
 * independently for comparison.
 */
#include "gqxfontinfo.h"
#include "gqxtext.h"
#include "textenvironment.h"

#include "editortesting.h"

#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace editortest;

namespace {

// Answers with fixed numbers, so font sizes do not depend on the machine that runs the tests.
struct FixedEnvironment : TextEnvironment {
    FixedEnvironment(int dpi, int country) : dpi(dpi), country(country) {}
    int ScreenDpi() const override { return dpi; }
    int CountryCode() const override { return country; }
    int dpi, country;
};

// Installs an environment for one test and puts the machine's back.
struct UseEnvironment {
    UseEnvironment(int dpi, int country) { SetTextEnvironment(std::make_unique<FixedEnvironment>(dpi, country)); }
    // Null brings back the machine's environment, not the one installed before, so two of these
    // must not be nested.
    ~UseEnvironment() { SetTextEnvironment(nullptr); }
};

// Opens the protected steps of rendering.
struct OpenText : GQXText {
    using GQXText::WriteCoverageMask;
    // When set, RenderBits reports failure with 1 and draws nothing, which lets a test reach the
    // error path of RenderToImage.
    bool failRender = false;
    int RenderBits(GQXImage* image, TextRenderRecord& record) override
    {
        return failRender ? 1 : GQXText::RenderBits(image, record);
    }
};

GQString Text(const char* s) { return GQString(s); }

// The coverage the mask should hold, worked out the plain way: the lines
// drawn black on white with hard edges at q times the size, each picture
// pixel the share of its q x q subpixels that came out dark (255 when q is 1).
std::vector<uint8_t> ExpectedCoverage(const GQXText& text, int width, int height, int q)
{
    LOGFONT scaled = text.GetFontInfo().LogFont();
    // A copy is scaled, so the text keeps its own font. The height is negative and stays so: -24
    // at q 8 becomes -192.
    scaled.lfHeight *= q;
    QFont font = GQXText::FontFrom(scaled);
    // Without antialiasing a subpixel is either black or white, so the threshold of 128 further
    // down decides nothing by shade.
    font.setStyleStrategy(QFont::NoAntialias);
    QStringList lines;
    // The lines come from the text's own splitting and are joined with the newline that Qt breaks
    // at, so carriage returns never reach the painter.
    for (int i = 0; i < text.LineCount(); ++i)
        lines << QString::fromUtf8(text.GetLine(i).CStr());
    QImage drawn(width * q, height * q, QImage::Format_Grayscale8);
    drawn.fill(255);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, width * q, height * q),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextExpandTabs, lines.join('\n'));
    }
    std::vector<uint8_t> coverage(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int set = 0;
            // Each row is fetched through constScanLine because QImage pads rows to a multiple of
            // four bytes; width times q is not always the stride.
            for (int sy = y * q; sy < y * q + q; ++sy)
                for (int sx = x * q; sx < x * q + q; ++sx)
                    set += drawn.constScanLine(sy)[sx] < 128;
            // The division drops the fraction: 32 of 64 subpixels give 8160 / 64 = 127. With q 1
            // the result can only be 0 or 255.
            coverage[std::size_t(y) * width + x] = uint8_t(set * 255 / (q * q));
        }
    return coverage;
}

} // namespace

TEST(GQXFontInfo, DefaultsFollowTheScreenAndTheCountry)
{
    struct Case {
        int dpi, country;
        int32_t height;
        uint8_t charSet;
    } cases[] = {
        {96, 49, -24, 0},  // 18 points on a 96-dpi screen
        {0, 49, -18, 0},   // no screen: 72 dpi
        {96, 81, -24, 128}, // Japan: Shift-JIS
        {120, 0, -30, 0},  // the country unknown
    };
    for (const Case& c : cases) {
        // Has to exist before the GQXFontInfo, which takes its defaults when it is constructed.
        // The height is 18 points times dpi / 72, negative as LOGFONT wants it for a character
        // height: 120 dpi gives -30.
        UseEnvironment environment(c.dpi, c.country);
        GQXFontInfo info;
        EXPECT_STREQ(info.LogFont().lfFaceName, "Times New Roman");
        EXPECT_EQ(info.SizeTenths(), 180);
        EXPECT_EQ(info.LogFont().lfHeight, c.height) << c.dpi;
        EXPECT_EQ(info.LogFont().lfWeight, 400);
        EXPECT_EQ(info.LogFont().lfCharSet, c.charSet) << c.country;
    }
    UseEnvironment environment(96, 0);
    GQXFontInfo info;
    info.SetBold(true);
    info.SetItalic(true);
    info.SetSizeTenths(125); // 12.5 points round to 17 pixels
    // The LOGFONT is read only after this call, which carries the three settings into it. 12.5 x
    // 96 / 72 is 16.67, hence 17.
    info.UpdateLogFont();
    EXPECT_EQ(info.LogFont().lfWeight, 700);
    EXPECT_EQ(info.LogFont().lfItalic, 1);
    EXPECT_EQ(info.LogFont().lfHeight, -17);
}

TEST(GQXText, LinesEndAtCarriageReturns)
{
    struct Case {
        const char* text;
        std::vector<const char*> lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\n", {"one", ""}},          // a trailing break leaves an empty last line
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb", {"a", "b"}},              // a bare return ends a line too
    };
    // The count is the number of breaks plus one, with a return and its line feed as one break. An
    // empty text therefore has one empty line, not none.
    for (const Case& c : cases) {
        GQXText text;
        text.SetText(Text(c.text));
        // Must stop the test on a mismatch, since the loop below indexes the expected lines by the
        // text's own count.
        ASSERT_EQ(text.LineCount(), int(c.lines.size())) << c.text;
        for (int i = 0; i < text.LineCount(); ++i)
            EXPECT_STREQ(text.GetLine(i).CStr(), c.lines[std::size_t(i)]) << c.text << " line " << i;
        // An index just outside either end gives an empty line instead of failing.
        EXPECT_STREQ(text.GetLine(-1).CStr(), "");
        EXPECT_STREQ(text.GetLine(text.LineCount()).CStr(), "");
    }
}

namespace {

// A 96-dpi screen and a window to measure in.
struct Screen {
    // QApplication keeps a reference to argc, so argc is declared first and outlives it. The
    // window comes last because a widget needs a running application, and members are destroyed in
    // reverse order.
    int argc = 1;
    QApplication app{argc, nullptr};
    UseEnvironment environment{96, 0};
    QWidget window;
};

} // namespace

TEST(GQXText, LayoutMeasuresEveryLineEmptyOnesAsASpace)
{
    Screen screen;
    QWidget& window = screen.window;
    GQXText text;
    text.SetText(Text("Hello\r\n\r\nWide line of text"));
    text.Layout(nullptr);
    EXPECT_EQ(text.LayoutRect().right, 0); // no window, nothing measured

    text.LayoutFor(&window);
    // Measures with the same font on the same window, so the expected sizes follow whatever face
    // the machine provides.
    const QFontMetrics metrics(GQXText::FontFrom(text.GetFontInfo().LogFont()), &window);
    EXPECT_NEAR(text.LayoutRect().right, metrics.horizontalAdvance("Wide line of text"), 1);
    // The empty middle line counts with a full line's height; if it were skipped, the bottom would
    // be near two line spacings.
    EXPECT_NEAR(text.LayoutRect().bottom, 3 * metrics.lineSpacing(), 3);
    EXPECT_EQ(text.Rect().right, text.LayoutRect().right);
    // The serif face at 24 pixels, within a small tolerance of its metric twin.
    EXPECT_NEAR(metrics.height(), 28, 2);
}

TEST(GQXText, LayoutKeepsEachLineWholeWhateverFractionItsWidthHas)
{
    Screen screen;
    QWidget& window = screen.window;
    GQXText text;
    text.SetText(Text("Holiday prints from the lake, long summer days,\r\nQuelvar editor: four lines of print set at\r\n"
                      "one hundred and ten pixels, so that the\r\nbox is at least 2000 wide and 500 pixels high"));
    for (int height : {24, 108, 110, 112}) {
        GQXFontInfo font = text.GetFontInfo();
        // Changes a copy of the font, which takes effect only through SetFontInfo and the new
        // layout after it.
        font.LogFont().lfHeight = -height;
        text.SetFontInfo(font);
        text.LayoutFor(&window);
        const QFontMetrics metrics(GQXText::FontFrom(font.LogFont()), &window);
        // Four lines, none broken in two (a break would add a line's height).
        EXPECT_LT(text.LayoutRect().bottom, 4 * metrics.lineSpacing() + metrics.height() / 2) << height;
        // The first line is the widest of the four, so it alone sets the right edge.
        EXPECT_NEAR(text.LayoutRect().right, metrics.horizontalAdvance("Holiday prints from the lake, long summer days,"),
                    1)
            << height;
    }
}

TEST(GQXText, CoverageCountsTheSubpixelsEvenly)
{
    TileMemory memory;
    // Eight subpixels a side; a bar from subpixel 4 to 27 covers half of
    // pixel 0, pixels 1 and 2 whole and half of pixel 3.
    auto image = MakeImage(ModeGray, 4, 1, [](int, int, uint8_t* p) { *p = 0; });
    // One bit per subpixel: 4 pixels times 8 make 32 bits, or 4 bytes, a row, and one pixel row
    // needs 8 subpixel rows. The sizes are filled in before AllocateBits is called.
    TextRenderRecord record;
    record.scale = 8;
    record.width = 32;
    record.height = 8;
    record.bytesPerRow = 4;
    ASSERT_TRUE(record.AllocateBits());
    // The highest bit of a byte is its leftmost subpixel: x 4 sets 0x08 in byte 0. Each row ends
    // up as 0F FF FF F0. Bits are only added, so the allocated rows have to start out clear.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 28; ++x)
            record.Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    OpenText text;
    ASSERT_TRUE(text.WriteCoverageMask(image.get(), record));
    // The outer pixels have 32 of their 64 subpixels set, and 32 x 255 / 64 drops to 127.
    EXPECT_EQ(ReadMask(image.get()), (std::vector<uint8_t>{127, 255, 255, 127}));
    EXPECT_TRUE(image->IsSelectionActive());
}

TEST(GQXText, RendersHardEdgesOnBilevelAndIndexedAndGradedOnOthers)
{
    int argc = 1;
    QApplication app{argc, nullptr};
    TileMemory memory;
    UseEnvironment environment(96, 0);
    GQPalette palette(256);
    struct Case {
        ColourMode mode;
        bool graded;
    } cases[] = {{ModeBilevel, false}, {ModeIndexed, false}, {ModeGray, true}, {ModeRGB, true}};
    for (const Case& c : cases) {
        // The callback fills whole bytes per pixel, which does not suit packed bilevel rows, so
        // that case first makes a gray picture and replaces it below.
        const ColourMode made = c.mode == ModeBilevel ? ModeGray : c.mode;
        auto picture = MakeImage(made, 120, 40, [made](int, int, uint8_t* p) {
            std::memset(p, 255, made == ModeRGB ? 3 : 1);
        }, c.mode == ModeIndexed ? &palette : nullptr);
        std::unique_ptr<GQXImage> current = std::move(picture);
        if (c.mode == ModeBilevel) {
            current = std::make_unique<GQXTmmImage>();
            ASSERT_EQ(current->Create(ModeBilevel, 120, 40, nullptr), 0);
        }
        GQXText text;
        text.SetText(Text("Wag"));
        const uint8_t red[3] = {200, 0, 0};
        text.SetColour(red);
        // The caller owns the returned picture, and null means the rendering failed.
        std::unique_ptr<GQXImage> rendered(text.RenderToImage(current.get(), GQRect{0, 0, 120, 40}));
        ASSERT_TRUE(rendered) << c.mode;
        EXPECT_EQ(rendered->Mode(), c.mode);
        std::vector<uint8_t> mask = ReadMask(rendered.get());
        // Eight pixels share a byte here, so the counts of 255 and of values in between would mean
        // nothing.
        if (c.mode == ModeBilevel) { // packed: any set bit is text
            EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](uint8_t b) { return b != 0; }));
            continue;
        }
        const auto covered = std::count_if(mask.begin(), mask.end(), [](uint8_t v) { return v == 255; });
        const auto partly = std::count_if(mask.begin(), mask.end(), [](uint8_t v) { return v > 0 && v < 255; });
        EXPECT_GT(covered, 20) << c.mode;
        // Edge pixels with partial coverage must appear on gray and RGB and be absent on indexed,
        // where colours cannot be blended by degree.
        EXPECT_EQ(partly > 0, c.graded) << c.mode;
        if (c.mode == ModeRGB) {
            std::vector<uint8_t> colours = ReadPlanes(rendered.get(), ChannelsRGB);
            // Looks at pixel (0, 0) whether or not a letter covers it: the colour planes carry the
            // text's colour, while the shape is in the mask.
            EXPECT_EQ(colours[0], 200);
            EXPECT_EQ(colours[1], 0);
        }
    }
}

// Compares the renderer's mask with ExpectedCoverage byte for byte, without tolerance, so both
// must round alike. The scale is 8 unless the bitmap would grow too wide: 6000 x 8 is 48000 and
// 6000 x 6 is 36000, both above 32767, while 6000 x 5 is 30000 and fits.
TEST(GQXText, TheMaskIsTheShareOfSubpixelsTheLinesSetAtQTimesTheSize)
{
    int argc = 1;
    QApplication app{argc, nullptr};
    TileMemory memory(65535);
    UseEnvironment environment(96, 0);
    GQPalette palette(256);
    struct Case {
        ColourMode mode;
        int width, height;
        const char* text;
        int height_px;
        bool boldItalic;
        int q; // 8; 1 on Indexed; smaller where 8 would pass the bitmap's bounds
    } cases[] = {
        {ModeGray, 45, 30, "Wag", 24, false, 8},                                  // rows of an odd byte count
        {ModeRGB, 600, 170, "Four lines\r\nof text, tall\r\n\r\nenough to span", 40, true, 8},
        {ModeIndexed, 90, 40, "Hard", 30, false, 1},
        {ModeGray, 6000, 24, nullptr, 20, false, 5},                            // 8 would pass 32767 subpixels
    };
    // Stands in for the case whose text is null: 600 characters, enough to fill much of a
    // 6000-pixel row.
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "Wide text ";
    for (const Case& c : cases) {
        auto current = MakeImage(c.mode, c.width, c.height, [c](int, int, uint8_t* p) {
            std::memset(p, c.mode == ModeIndexed ? 0 : 255, c.mode == ModeRGB ? 3 : 1);
        }, c.mode == ModeIndexed ? &palette : nullptr);
        GQXText text;
        text.SetText(Text(c.text ? c.text : wide.c_str()));
        GQXFontInfo font = text.GetFontInfo();
        font.LogFont().lfHeight = -c.height_px;
        if (c.boldItalic)
            font.LogFont().lfWeight = 700, font.LogFont().lfItalic = 1;
        // ExpectedCoverage reads the font back from this text, so size, weight and slant have to
        // be set before either side draws.
        text.SetFontInfo(font);
        std::unique_ptr<GQXImage> rendered(
            text.RenderToImage(current.get(), GQRect{0, 0, int16_t(c.width), int16_t(c.height)}));
        ASSERT_TRUE(rendered) << c.width;
        const std::vector<uint8_t> mask = ReadMask(rendered.get());
        const std::vector<uint8_t> expected = ExpectedCoverage(text, c.width, c.height, c.q);
        // Two blank masks would be equal as well, so the expected one must hold some ink.
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint8_t v) { return v > 0; }), 30) << c.width;
        // Equal sizes are required before std::mismatch, which walks the expected mask by the
        // length of the other.
        ASSERT_EQ(mask.size(), expected.size());
        EXPECT_TRUE(mask == expected) << c.width << " x " << c.height << " at q " << c.q << ": first difference at "
                                      << (std::mismatch(mask.begin(), mask.end(), expected.begin()).first - mask.begin());
    }
}

TEST(GQXText, AWideTextRendersAtASmallerScaleAndAFailureSaysSo)
{
    int argc = 1;
    QApplication app{argc, nullptr};
    TileMemory memory(65535);
    UseEnvironment environment(96, 0);
    UseProgramStrings();
    auto current = MakeImage(ModeGray, 6000, 30, [](int, int, uint8_t* p) { *p = 255; });
    OpenText text;
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "Wide text ";
    text.SetText(GQString(wide.c_str()));
    std::unique_ptr<GQXImage> rendered(text.RenderToImage(current.get(), GQRect{0, 0, 6000, 30}));
    ASSERT_TRUE(rendered);
    std::vector<uint8_t> mask = ReadMask(rendered.get());
    // Text reaches past the old 4095-pixel limit.
    bool farRight = false;
    // Starts at column 4200, beyond the old limit, and both loops stop at the first covered pixel.
    for (int y = 0; y < 30 && !farRight; ++y)
        for (int x = 4200; x < 6000 && !farRight; ++x)
            farRight = mask[std::size_t(y) * 6000 + std::size_t(x)] != 0;
    EXPECT_TRUE(farRight);

    // Has to be in place before the failing call, so that the message is recorded here.
    zvtest::ScriptedMessages messages;
    text.failRender = true;
    // The same text rendered well above, so the failure comes from RenderBits alone. It must give
    // null and exactly one message.
    EXPECT_EQ(text.RenderToImage(current.get(), GQRect{0, 0, 100, 30}), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 7001u);
}
