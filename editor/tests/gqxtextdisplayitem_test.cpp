/*
 * Checks how a text item is laid over a picture by an editor view: the font height scaled by the
 * zoom, drawing kept inside the item's rectangle, and what a clone carries over. The drawing test
 * shows a white picture, places red text with PlaceText, composes the surface and finds the text
 * again by its colour with RedBox, so red may come from nowhere else in the scene. The document
 * gets the item by pointer, and the test removes it there before deleting it.
 */
#include "gqxtextdisplayitem.h"

#include "editorviewtesting.h"
#include "gqxdisplaylist.h"

#include <QDir>

using namespace editortest;

namespace {

using TextItemTest = ViewTest;

std::unique_ptr<GQXTmmImage> White(int width, int height)
{
    return MakeImage(ModeRGB, width, height, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 255; });
}

// The box of the surface's pixels that are clearly red (the text), empty when none.
QRect RedBox(const QImage& surface)
{
    // A default QRect is null, and uniting it with a one-pixel rectangle gives just that pixel, so
    // the box grows from the first red pixel found.
    QRect box;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const QRgb p = surface.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

GQXTextDisplayItem* PlaceText(GQXImageDocument* doc, const GQRect& rect)
{
    auto* item = new GQXTextDisplayItem;
    GQXText& text = item->Text();
    text.SetText(GQString("Hg\r\nHg"));
    GQXFontInfo font;
    // A negative lfHeight asks for a character height, here 12 pixels at zoom 1/1 and 24 at 2/1.
    font.LogFont().lfHeight = -12;
    text.SetFontInfo(font);
    const uint8_t red[3] = {220, 0, 0};
    text.SetColour(red);
    item->SetRect(rect);
    EXPECT_EQ(doc->AddItem(item, false), 1);
    return item;
}

} // namespace

TEST(GQXText, DrawingScalesTheHeightByTheZoomHalvesAwayFromZero)
{
    struct Case {
        int32_t height;
        int num, den;
        int32_t scaled;
    } cases[] = {
        {-24, 1, 1, -24}, {-24, 2, 1, -48}, {-24, 1, 5, -5},  // -4.8
        {-25, 1, 2, -13}, {-23, 1, 2, -12}, {25, 1, 2, 13},   // halves away from zero
        {-24, 1, 16, -2}, {-7, 1, 16, 0},
    };
    for (const Case& c : cases) {
        LOGFONT font;
        font.lfHeight = c.height;
        EXPECT_EQ(GQXText::ScaledLogFont(font, c.num, c.den).lfHeight, c.scaled) << c.height << " " << c.num << "/" << c.den;
    }
}

TEST_F(TextItemTest, ATextItemDrawsOverThePictureInsideItsRectangleAtTheZoom)
{
    Show(White(60, 40), 120, 80, 2, 1);
    GQXTextDisplayItem* item = PlaceText(doc, GQRect{5, 5, 40, 35});
    const QImage at2 = Compose();
    const QRect box2 = RedBox(at2);
    ASSERT_FALSE(box2.isEmpty());
    // At 2/1 the item's rectangle, 5..40 by 5..35, becomes 10..80 by 10..70, which is 70 wide and
    // 60 high.
    EXPECT_TRUE(QRect(10, 10, 70, 60).contains(box2)) << "inside the item's client rectangle";
    EXPECT_EQ(qRed(at2.pixel(100, 70)), 255) << "the picture elsewhere";
    EXPECT_EQ(doc->CountBefore(), 0) << "placing a text takes no state";
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    EXPECT_TRUE(at2.save(QStringLiteral(ZV_SCREENSHOT_DIR "/editor-text-item-2x.png")));

    view->SetZoom(1, 1);
    view->Invalidate();
    const QRect box1 = RedBox(Compose());
    ASSERT_FALSE(box1.isEmpty());
    // Two lines of 12-pixel text, then of 24: the picture's proportions are kept.
    EXPECT_NEAR(double(box2.height()) / box1.height(), 2.0, 0.25);
    EXPECT_NEAR(double(box2.width()) / box1.width(), 2.0, 0.3);

    doc->RemoveItem(item);
    delete item;
    EXPECT_TRUE(RedBox(Compose()).isEmpty());
}

TEST(GQXTextDisplayItem, ACloneKeepsTheIdAndRectangleWithANewEmptyText)
{
    GQXTextDisplayItem item;
    item.Text().SetText(GQString("placed"));
    item.SetRect(GQRect{1, 2, 30, 40});
    // Clone hands over a new object, which the unique_ptr deletes; the item itself lives on the
    // stack.
    std::unique_ptr<GQXDisplayListItem> copy(item.Clone());
    auto* text = dynamic_cast<GQXTextDisplayItem*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Id(), item.Id());
    EXPECT_EQ(text->Owner(), uint32_t(kTextItemOwner));
    EXPECT_TRUE(text->Rect().Equals(item.Rect()));
    EXPECT_EQ(text->Text().GetText().GetLength(), 0);
}
