/*
 * Draws selection outlines over a composed picture and finds them again as the pixels that differ
 * from the surface before drawing. A selection comes either from a polygon or from a mask written
 * directly. DrawImageItemFeedback brings the outline's runs up to date as well as drawing them, so
 * runs are inspected only after a draw. The usual order is therefore Show, select, Compose for the
 * plain surface, draw, compare.
 */
#include "gqxselectionoutline.h"

#include "editorviewtesting.h"
#include "gqxdisplaylistitem.h"
#include "gqxmaskselect.h"
#include "itemdrawing.h"

#include <QDir>

using namespace editortest;

namespace {

struct OutlineTest : ViewTest {
    void SelectPolygon(std::vector<GQPoint> points)
    {
        editortest::Points polygon(std::move(points));
        GQXMaskSelect select;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(select.Select(doc->GetCurrentImage(), &polygon.list, kMergeReplace, false, 0), 0);
    }
    // Writes a mask plane straight (0 or 255 per pixel) and marks the selection active.
    void WriteMask(const std::function<bool(int, int)>& selected)
    {
        GQXImage* image = doc->GetCurrentImage();
        // One byte per pixel without padding, so the width serves as the row stride in WriteRect
        // below.
        std::vector<uint8_t> mask(std::size_t(image->Width()) * image->Height());
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                mask[std::size_t(y) * image->Width() + x] = selected(x, y) ? 255 : 0;
        const GQRect whole = image->Bounds();
        ASSERT_EQ(image->WriteRect(mask.data(), image->Width(), &whole, ChannelMaskPlane, 1, 0), 0);
        // Writing the plane only changes bytes. The selection has to be made active by hand, and
        // bounds kept from an earlier selection would not fit the new mask, so they are marked as
        // not set.
        image->SetSelectionActive(true);
        image->SetSelectionBoundsSet(false);
    }
    // Dereferences without a check, so a picture must have been shown first.
    GQXImageDisplayItem& Item() { return *doc->GetTopImageItem(); }
    GQXSelectionOutline& Outline() { return *OutlineOf(Item()); }
    // The pixels of the surface that differ between a and b.
    static std::vector<QPoint> Changed(const QImage& a, const QImage& b)
    {
        // Walks the size of a, so b must be at least as large.
        std::vector<QPoint> points;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    points.emplace_back(x, y);
        return points;
    }
};

} // namespace

TEST_F(OutlineTest, ARectangularSelectionIsAFrameAlongItsBounds)
{
    Show(Gradient(60, 40), 60, 40);
    // Corners are inclusive, so the frame runs along columns 10 and 29 and rows 5 and 24.
    SelectPolygon({{10, 5}, {29, 5}, {29, 24}, {10, 24}});
    const QImage plain = Compose();
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    EXPECT_TRUE(Outline().IsAllSelected());
    EXPECT_GT(Outline().RunCount(), 0u) << "the runs are built all the same";
    // The stripes may leave some frame pixels as they were, so the test only demands that a
    // changed pixel lies on the frame. The range check is needed too: (10, 39) has a frame column
    // but lies below the frame.
    for (const QPoint& p : Changed(plain, Surface())) {
        const bool onFrame = p.x() == 10 || p.x() == 29 || p.y() == 5 || p.y() == 24;
        EXPECT_TRUE(onFrame && p.x() >= 10 && p.x() <= 29 && p.y() >= 5 && p.y() <= 24) << p.x() << "," << p.y();
    }
}

TEST_F(OutlineTest, EdgesAlongThePicturesEdgeAndStripesOnlyOnTheOutline)
{
    Show(Gradient(60, 40), 60, 40);
    SelectPolygon({{0, 0}, {30, 0}, {0, 30}}); // a triangle in the top-left corner
    const QImage plain = Compose();
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    EXPECT_FALSE(Outline().IsAllSelected());
    const std::vector<GQXSelectionOutline::Run> top = Outline().RowRuns(0);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front().first, 0);
    EXPECT_TRUE(top.front().edges & GQXSelectionOutline::kLeft) << "outside the picture counts as unselected";
    EXPECT_TRUE(top.front().edges & GQXSelectionOutline::kAbove);
    const QImage drawn = Surface();
    const std::vector<uint8_t> mask = Mask();
    // The range is tested before the mask is indexed, and a neighbour outside the picture counts
    // as unselected. That makes (0, 0) a boundary pixel although its right and lower neighbours
    // are selected.
    auto selected = [&](int x, int y) { return x >= 0 && y >= 0 && x < 60 && y < 40 && mask[y * 60 + x]; };
    for (const QPoint& p : Changed(plain, drawn)) {
        const int x = p.x(), y = p.y();
        EXPECT_TRUE(selected(x, y) && !(selected(x - 1, y) && selected(x + 1, y) && selected(x, y - 1) &&
                                        selected(x, y + 1)))
            << "only boundary pixels change: " << x << "," << y;
    }
    // The loop above would also pass if nothing had been drawn; this pixel has to change.
    EXPECT_NE(drawn.pixel(0, 0), plain.pixel(0, 0)) << "the corner pixel is on the outline";
}

TEST_F(OutlineTest, OnePixelAtFourToOneIsAFourByFourFrame)
{
    Show(Gradient(20, 20), 80, 80, 4, 1);
    // At 4:1 picture pixel (5, 6) covers columns 20 to 23 and rows 24 to 27 of the surface. Only
    // the ring of that block may change, not the 2 x 2 pixels in its middle.
    WriteMask([](int x, int y) { return x == 5 && y == 6; });
    const QImage plain = Compose();
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    std::vector<QPoint> changed = Changed(plain, Surface());
    for (const QPoint& p : changed)
        EXPECT_TRUE(p.x() >= 20 && p.x() < 24 && p.y() >= 24 && p.y() < 28 &&
                    (p.x() == 20 || p.x() == 23 || p.y() == 24 || p.y() == 27))
            << p.x() << "," << p.y();
    EXPECT_FALSE(changed.empty());
}

TEST_F(OutlineTest, DraggedOutlinesAreExclusiveOrPairsAndAZoomRebuildsThem)
{
    Show(Gradient(60, 40), 60, 40);
    SelectPolygon({{5, 5}, {40, 8}, {20, 35}});
    const QImage plain = Compose();
    for (GQPoint d : {GQPoint{0, 0}, GQPoint{7, 3}, GQPoint{-4, 9}}) {
        // With the last argument true, drawing twice at the same offset cancels out. The second
        // call must repeat the offset exactly, or both outlines would stay on the surface.
        ASSERT_EQ(DrawImageItemFeedback(*view, Item(), d.x, d.y, true), 0);
        EXPECT_NE(Surface(), plain);
        ASSERT_EQ(DrawImageItemFeedback(*view, Item(), d.x, d.y, true), 0);
        EXPECT_EQ(Surface(), plain) << d.x << "," << d.y;
    }
    // The count at 1:1, against which both zoom levels are measured.
    const uint32_t runs = Outline().RunCount();
    view->OnZoomLevel(6); // 2/1
    // Zooming is followed by a draw before the runs are looked at, because the draw rebuilds them
    // for the new scale.
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    EXPECT_TRUE(Outline().IsValid());
    EXPECT_EQ(Outline().RunCount(), runs) << "runs per picture pixel when zoomed in";
    view->OnZoomLevel(9); // 1/3
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    EXPECT_LT(Outline().RunCount(), runs) << "rows and columns go in groups of 3";
    // The erase repaints the picture under the outline.
    Outline().Erase(*view, doc->GetCurrentImage(), GQPoint{0, 0});
    EXPECT_EQ(Surface(), Compose());
}

TEST_F(OutlineTest, OutlinesOfMoreThan65535RunsAreBuiltWhole)
{
    // A checkerboard: every selected pixel is a run of its own.
    Show(Gradient(600, 500), 100, 100);
    WriteMask([](int x, int y) { return (x + y) % 2 == 0; });
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    // Half of 600 x 500 pixels, more than a 16-bit counter holds. The view is only 100 x 100, so
    // runs are built for the whole picture and not just for the visible part.
    EXPECT_EQ(Outline().RunCount(), 150000u);
    const std::vector<GQXSelectionOutline::Run> last = Outline().RowRuns(499);
    // On row 499 the odd columns are selected, 1 to 599, which makes 300 runs. No neighbour of a
    // selected pixel is selected, so each run has all four edges.
    ASSERT_EQ(last.size(), 300u);
    EXPECT_EQ(last.back().first, 599);
    EXPECT_EQ(last.back().edges, GQXSelectionOutline::kLeft | GQXSelectionOutline::kRight |
                                     GQXSelectionOutline::kAbove | GQXSelectionOutline::kBelow);
}

TEST_F(OutlineTest, ScreenshotOfAnOutlineOverAPicture)
{
    Show(Gradient(160, 120), 320, 240, 2, 1);
    SelectPolygon({{20, 20}, {140, 30}, {100, 100}, {30, 80}});
    Compose();
    ASSERT_EQ(DrawImageItemFeedback(*view, Item(), 0, 0, false), 0);
    // Saving does not create folders, so the path is made first. The test checks that the picture
    // could be written, not how it looks.
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(Surface().save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-outline.png")));
}
