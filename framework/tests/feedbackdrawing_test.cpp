/*
 * Draws feedback shapes, crawling frames and pattern blocks onto a real view's window surface and
 * compares pixels before and after. The fixture shows a PlainView, whose Draw fills it with one
 * known colour, and Shown() takes the snapshots that the tests compare. Shapes go through the
 * DrawFeedback functions; the blitter is driven directly, in the order Init, Begin, Blit, End. The
 * last test passes a null view and so needs no fixture.
 */
#include "displaytesting.h"
#include "feedbackdrawing.h"
#include "gqxdisplaycontext.h"
#include "gqxview.h"
#include "patternblitter.h"
#include "stripepattern.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace displaytest;

namespace {

// A view whose surface is a plain gray background: feedback shows on it.
struct PlainView : GQXView {
    PlainView() : GQXView(Scrolling::OwnBars) {}
    void OnDocumentChanged() override {}
    // Makes the whole client area visible; blits are clipped to the size of this rectangle.
    void RecalcSizes() override { SetVisible(ClientRect()); }
    unsigned GetViewType() override { return 0; }
    void Draw(GQXDisplayContext& dc, const GQRect& rect) override
    {
        dc.GetDC()->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), QColor(100, 150, 200));
    }
};

// The members are declared in the order they depend on each other: QApplication keeps a reference
// to argc, and a widget may only exist while the application does. Destruction runs the other way,
// so the view goes first.
struct Fixture : testing::Test {
    void SetUp() override
    {
        view.show();
        // The frame is added on both sides so that the client area is exactly 120 x 80, the size
        // the clipping test counts on.
        view.resize(120 + 2 * view.frameWidth(), 80 + 2 * view.frameWidth());
        // Lets the pending show, resize and paint events run, so that the surface exists and is
        // painted before a test takes its first snapshot.
        QApplication::processEvents();
        ASSERT_NE(view.WindowSurface(), nullptr);
    }
    // A deep copy, so that later drawing cannot alter an earlier snapshot.
    QImage Shown() { return view.WindowSurface()->copy(); }

    int argc = 0;
    QApplication app{argc, nullptr};
    PlainView view;
};

using FeedbackDrawing = Fixture;

// Must stay equal to the colour PlainView::Draw fills with.
const QRgb Background = qRgb(100, 150, 200);

} // namespace

// Feedback is erased by drawing it again, so no pixel may be inverted twice within one drawing,
// for example where an outline meets its fill or two sides share a corner.
TEST_F(FeedbackDrawing, AnInvertedShapeDrawnTwiceRestoresTheSurface)
{
    const QImage before = Shown();
    struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"outline", [&] { DrawFeedbackRectangle(&view, R(10, 10, 50, 40), kFeedbackInvert, 1); }},
        {"filled, wide pen", [&] { DrawFeedbackRectangle(&view, R(5, 8, 70, 60), kFeedbackInvert | kFeedbackSolidFill, 3); }},
        {"ellipse", [&] { DrawFeedbackEllipse(&view, R(20, 5, 90, 70), kFeedbackInvert | kFeedbackSolidFill, 2); }},
        {"ellipse outline", [&] { DrawFeedbackEllipse(&view, R(20, 5, 91, 70), kFeedbackInvert, 3); }},
        {"line", [&] { DrawFeedbackLine(&view, GQPoint{3, 70}, GQPoint{110, 4}, kFeedbackInvert, 3); }},
        {"frame", [&] { DrawFeedbackFrame(&view, R(30, 30, 60, 50), 3, 1, nullptr); }},
        {"inverting frame", [&] { DrawFeedbackFrame(&view, R(30, 30, 60, 50), 4, 3, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        const QImage once = Shown();
        // Without this check a drawing that did nothing would pass as restored.
        EXPECT_NE(once, before);
        c.draw();
        EXPECT_EQ(Shown(), before);
    }
}

// The right and bottom edges are exclusive: for (10, 10, 50, 40) the last inverted pixel is (49,
// 39), and (50, 40) keeps the background.
TEST_F(FeedbackDrawing, AnInvertedOutlineInvertsTheEdgeAndLeavesTheInside)
{
    DrawFeedbackRectangle(&view, R(10, 10, 50, 40), kFeedbackInvert, 1);
    const QImage shown = Shown();
    const QRgb inverted = qRgb(255 - 100, 255 - 150, 255 - 200);
    EXPECT_EQ(shown.pixel(10, 10), inverted);
    EXPECT_EQ(shown.pixel(49, 39), inverted);
    EXPECT_EQ(shown.pixel(30, 25), Background);
    EXPECT_EQ(shown.pixel(50, 40), Background);
}

// Brush kind 0 makes a frame draw nothing, and pen width 0 leaves out the outline, with or without
// inversion. The four calls share one comparison, so a failure does not tell which of them drew.
TEST_F(FeedbackDrawing, PenWidthZeroAndBrushKindZero)
{
    const QImage before = Shown();
    DrawFeedbackFrame(&view, R(10, 10, 50, 40), 1, 0, nullptr);
    DrawFeedbackRectangle(&view, R(10, 10, 50, 40), 0, 0);
    DrawFeedbackEllipse(&view, R(10, 10, 50, 40), kFeedbackInvert, 0);
    DrawFeedbackLine(&view, GQPoint{0, 0}, GQPoint{50, 50}, 0, 0);
    EXPECT_EQ(Shown(), before);
    // A filled shape without an outline: black inside, nothing more.
    DrawFeedbackRectangle(&view, R(10, 10, 50, 40), kFeedbackSolidFill, 0);
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(30, 25), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(50, 25), Background);
    EXPECT_EQ(shown.pixel(9, 25), Background);
}

// Each row of the pattern is the one above rotated right by one bit, as 0x0F becomes 0x87, so the
// stripes repeat after eight steps. The frame calls take no phase: each one moves the pattern on
// from where the last call left it.
TEST_F(FeedbackDrawing, StripeFramesCrawlOnePixelAtATimeAndRepeatAfterEight)
{
    uint16_t rows[8];
    MakeStripePattern(rows, false);
    const uint16_t initial[8] = {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1};
    EXPECT_TRUE(std::equal(rows, rows + 8, initial));

    // Reads the 64 pixels of the frame's top edge, x 10 to 73, as true for white.
    auto topRow = [&] {
        QImage shown = Shown();
        std::vector<bool> row;
        for (int x = 10; x < 74; ++x)
            row.push_back(shown.pixel(x, 10) == qRgb(255, 255, 255));
        return row;
    };
    std::vector<std::vector<bool>> frames;
    for (int i = 0; i < 9; ++i) {
        DrawFeedbackFrame(&view, R(10, 10, 74, 40), 1, 8, nullptr);
        frames.push_back(topRow());
    }
    for (int i = 1; i < 8; ++i) {
        // Each frame is the one before moved right by one pixel.
        for (int x = 1; x < 64; ++x)
            ASSERT_EQ(frames[i][x], frames[i - 1][x - 1]) << "frame " << i << " x " << x;
        // Rules out a pattern that is constant or repeats in fewer than eight steps, which the
        // shift check alone would accept.
        EXPECT_NE(frames[i], frames[0]);
    }
    EXPECT_EQ(frames[8], frames[0]);
}

TEST_F(FeedbackDrawing, BlitterRasterOperationsAndClipping)
{
    // A 32 x 8 block: left half white, right half black.
    uint8_t bits[4 * 8];
    // One bit per pixel makes 4 bytes a row, so the first two bytes are the 16 left pixels.
    for (int y = 0; y < 8; ++y)
        bits[4 * y] = bits[4 * y + 1] = 0xFF, bits[4 * y + 2] = bits[4 * y + 3] = 0;
    GQPatternBlock block{32, 8, 4, 1, bits};
    const QImage before = Shown();
    GQPatternBlitter blitter;
    blitter.Init();

    // Source XOR surface, twice, restores.
    ASSERT_EQ(blitter.Begin(&view, block, 3, 0), 0);
    // The set bits cover x 5 to 20 and invert the surface; the clear bits cover x 21 to 36 and
    // leave it, which is why (30, 6) still shows the background.
    blitter.Blit(block, 5, 5);
    EXPECT_EQ(Shown().pixel(6, 6), qRgb(255 - 100, 255 - 150, 255 - 200));
    EXPECT_EQ(Shown().pixel(30, 6), Background);
    blitter.Blit(block, 5, 5);
    EXPECT_EQ(Shown(), before);
    blitter.End(&view);

    // Copy, clipped to the visible rectangle's size (120 x 80).
    ASSERT_EQ(blitter.Begin(&view, block, 1, 0), 0);
    // Unclipped, the block would reach x 131 and y 83. What remains is white for x 100 to 115 and
    // black for x 116 to 119, on rows 76 to 79.
    blitter.Blit(block, 100, 76);
    EXPECT_EQ(Shown().pixel(110, 79), qRgb(255, 255, 255));
    EXPECT_EQ(Shown().pixel(119, 79), qRgb(0, 0, 0));
    blitter.End(&view);

    // With the stripe pattern, the block's set bits show the pattern (white
    // where its bit is set, black elsewhere) and its clear bits keep the surface.
    ASSERT_EQ(blitter.Begin(&view, block, 2, 2), 0);
    EXPECT_EQ(blitter.rop, GQPatternBlitter::PatternChoosesSource);
    // This place is clear of the block copied above, which was not erased, so the surface still
    // has its background here.
    blitter.Blit(block, 40, 40);
    const QImage shown = Shown();
    for (int y = 40; y < 48; ++y)
        for (int x = 40; x < 56; ++x)
            ASSERT_EQ(shown.pixel(x, y), PatternBit(blitter.pattern, x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // Samples one pixel per row along a diagonal through the clear half, from (56, 40) to (63,
    // 47).
    for (int y = 40; y < 48; ++y)
        ASSERT_EQ(shown.pixel(56 + y - 40, y), Background) << "a clear bit keeps the surface";
    blitter.End(&view);
    EXPECT_EQ(blitter.rop, GQPatternBlitter::SourceCopy);
}

// A null view is not an error: Begin still answers 0, the surface stays null, and the calls that
// follow must cope with that.
TEST(FeedbackDrawingWithoutSurface, BeginAnswersZeroAndNothingIsDrawn)
{
    GQPatternBlitter blitter;
    blitter.Init();
    uint8_t bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    GQPatternBlock block{32, 1, 4, 1, bits};
    EXPECT_EQ(blitter.Begin(nullptr, block, 3, 2), 0);
    blitter.Blit(block, 0, 0);
    blitter.End(nullptr);
    DrawFeedbackRectangle(nullptr, R(0, 0, 5, 5), kFeedbackInvert, 1);
    DrawFeedbackFrame(nullptr, R(0, 0, 5, 5), 1, 1, nullptr);
    EXPECT_EQ(blitter.surface, nullptr);
}
