/*
 * Prints pictures through GQXPrintDC into a PDF file and reads the result back with poppler's
 * tools, either as a list of embedded pictures or as a rendered page. Rectangles are given in
 * device units of 600 per inch, while the rendered pages use 60 dpi, so positions are divided by
 * ten. The document has to be ended before the file is read, since the PDF is complete only then.
 * Captions are tested on an image instead, with the device context attached to a painter.
 */
#include "displaytesting.h"
#include "gqxprintdc.h"
#include "pdftesting.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>

using namespace displaytest;
using pdftest::ImagesOf;
using pdftest::RunTool;

namespace {

struct Printing : testing::Test {
    int argc = 0;
    // Keeps a reference to argc, which is why argc comes first. It also has to exist before a
    // printer or fonts are used.
    QGuiApplication app{argc, nullptr};
    std::string pdf = zvtest::TestHome() + "page.pdf";

    // Sends output to the fixture's PDF path at a fixed 600 dpi on A4, so the tests can work out
    // positions in advance. The caller owns the printer; the tests declare it before the device
    // context, so it is destroyed after it.
    std::unique_ptr<QPrinter> Printer(QPrinter::ColorMode colour = QPrinter::Color)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
        printer->setResolution(600);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setColorMode(colour);
        return printer;
    }
};

} // namespace

TEST_F(Printing, APictureGoesToThePageAtItsOwnPixels)
{
    auto picture = MakePicture(ModeRGB, 1200, 300);
    auto printer = Printer();
    GQXPrintDC dc;
    dc.Attach(printer.get());
    EXPECT_EQ(dc.GetResolution(), 600);
    // A4 is 210 mm wide: 210 / 25.4 * 600 is about 4961. The tolerance leaves room for rounding to
    // whole points. The width without "Page" is smaller because it leaves out the margins.
    EXPECT_NEAR(dc.GetPageWidth(), 4961, 4); // A4 at 600 dpi
    EXPECT_GT(dc.GetPageWidth(), dc.GetWidth());
    GQString name("Prints");
    ASSERT_EQ(dc.StartDoc(&name), 1);
    ASSERT_EQ(dc.StartPage(), 1);
    // The rectangle is 2400 by 600 units, or 4 by 1 inches. 1200 by 300 pixels on it make 300
    // pixels per inch both ways, which the list must show: the picture is embedded as it is, not
    // scaled up to 600 dpi.
    EXPECT_EQ(dc.DrawImageAt(R(300, 300, 2700, 900), picture.get(), nullptr), 0);
    // Back at the device's resolution afterwards.
    EXPECT_EQ(dc.GetResolution(), 600);
    dc.DrawPageText(GQString("never printed"), R(0, 2000, 3000, 2500), 12, 0);
    EXPECT_EQ(dc.EndPage(), 1);
    EXPECT_EQ(dc.EndDoc(false), 1);
    auto images = ImagesOf(pdf);
    ASSERT_EQ(images.size(), 1u);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    EXPECT_EQ(images[0][3], "1200");
    EXPECT_EQ(images[0][4], "300");
    EXPECT_EQ(images[0][5], "rgb");
    EXPECT_EQ(images[0][12], "300");
    EXPECT_EQ(images[0][13], "300");
}

TEST_F(Printing, AGrayscalePrinterGetsGrayRows)
{
    // An indexed picture on a grayscale printer must be embedded as gray, still with its 200
    // pixels.
    auto picture = MakePicture(ModeIndexed, 200, 100);
    auto printer = Printer(QPrinter::GrayScale);
    GQXPrintDC dc;
    dc.Attach(printer.get());
    ASSERT_EQ(dc.StartDoc(nullptr), 1);
    ASSERT_EQ(dc.StartPage(), 1);
    EXPECT_EQ(dc.DrawImageAt(R(600, 600, 1800, 1200), picture.get(), nullptr), 0);
    dc.EndPage();
    dc.EndDoc(false);
    auto images = ImagesOf(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0][5], "gray");
    EXPECT_EQ(images[0][3], "200");
}

TEST_F(Printing, ColoursReachThePageInTheirPlaces)
{
    // Red, green and blue thirds; the page rendered at 60 dpi shows each
    // where it was drawn (JPEG keeps flat colours close).
    GQXMemoryImage picture;
    ASSERT_EQ(picture.Create(ModeRGB, 60, 20, nullptr), 0);
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int third = 0; third < 3; ++third) {
        // Fills one 20 pixel wide stripe: 0..20, 20..40 and 40..60. The right edge is not part of
        // the stripe.
        GQRect part = R(20 * third, 0, 20 * third + 20, 20);
        ASSERT_EQ(picture.FillRectColor(colours[third], &part, ChannelsRGB, 0), 0);
    }
    auto printer = Printer();
    GQXPrintDC dc;
    dc.Attach(printer.get());
    ASSERT_EQ(dc.StartDoc(nullptr), 1);
    // Neither StartPage nor EndPage is called here; drawing right after StartDoc must still reach
    // the page.
    EXPECT_EQ(dc.DrawImageAt(R(600, 600, 2400, 1200), &picture, nullptr), 0);
    // A second picture through the same rows: the first keeps its colours.
    GQXMemoryImage gray;
    ASSERT_EQ(gray.Create(ModeRGB, 60, 20, nullptr), 0);
    GQRect all = gray.Bounds();
    const uint8_t mid[3] = {128, 128, 128};
    ASSERT_EQ(gray.FillRectColor(mid, &all, ChannelsRGB, 0), 0);
    EXPECT_EQ(dc.DrawImageAt(R(600, 1800, 2400, 2400), &gray, nullptr), 0);
    // Drawing counts from the corner of the printable area, but the rendered page shows the whole
    // sheet. The offset, brought from 600 to 60 dpi, makes up the difference.
    const int ox = dc.GetPageOffsetX() / 10, oy = dc.GetPageOffsetY() / 10;
    dc.EndDoc(false);

    const std::string base = zvtest::TestHome() + "colours";
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), QString::fromStdString(pdf),
                                     QString::fromStdString(base)});
    QImage page(QString::fromStdString(base + ".png"));
    ASSERT_FALSE(page.isNull());
    // At 60 dpi the picture spans x 60..240, y 60..120: thirds 60 pixels wide.
    for (int third = 0; third < 3; ++third) {
        // Samples the middle of each third, at 90, 150 and 210, away from edges where JPEG mixes
        // neighbouring colours.
        const QColor seen = page.pixelColor(90 + 60 * third + ox, 90 + oy);
        const int got[3] = {seen.red(), seen.green(), seen.blue()};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], colours[third][c], 24) << "third " << third << " channel " << c;
        // The second picture spans y 1800..2400, which is 180..240 at 60 dpi, so 210 is its
        // middle.
        EXPECT_NEAR(qGray(page.pixel(90 + 60 * third + ox, 210 + oy)), 128, 24) << "the second picture";
    }
}

TEST_F(Printing, ALargePictureLowOnThePageLandsWhereItShould)
{
    // 4000 pixels into one inch at ten inches down: at the picture's own
    // resolution the page is 40000 units high.
    GQXMemoryImage picture;
    // 600 units are one inch, so 4000 pixels on them mean 4000 dpi. Ten inches down is then 40000,
    // more than a 16-bit coordinate can hold, and the strip must still land in the right place.
    ASSERT_EQ(picture.Create(ModeGray, 4000, 100, nullptr), 0);
    GQRect all = picture.Bounds();
    picture.FillRectValue(0, &all, ChannelsGray, 0);
    // The other extreme: 2 pixels across 1200 units, or two inches, make one pixel per inch.
    GQXMemoryImage few;
    ASSERT_EQ(few.Create(ModeGray, 2, 2, nullptr), 0);
    few.FillRectValue(0, &all, ChannelsGray, 0);

    auto printer = Printer();
    GQXPrintDC dc;
    dc.Attach(printer.get());
    ASSERT_EQ(dc.StartDoc(nullptr), 1);
    EXPECT_EQ(dc.DrawImageAt(R(600, 6000, 1200, 6060), &picture, nullptr), 0);
    // Fewer pixels than the rectangle has inches, and an empty rectangle.
    EXPECT_EQ(dc.DrawImageAt(R(3000, 600, 4200, 1800), &few, nullptr), 0);
    // Left and right are both 100, so the width is zero. The call reports an error, and the
    // resolution must still be 600 afterwards.
    EXPECT_EQ(dc.DrawImageAt(R(100, 100, 100, 700), &picture, nullptr), ImageBadArgument);
    EXPECT_EQ(dc.GetResolution(), 600);
    // Device units count from the printable area's corner.
    const int ox = dc.GetPageOffsetX() / 10, oy = dc.GetPageOffsetY() / 10;
    dc.EndDoc(false);

    const std::string base = zvtest::TestHome() + "page";
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                     QString::fromStdString(pdf), QString::fromStdString(base)});
    QImage page(QString::fromStdString(base + ".png"));
    ASSERT_FALSE(page.isNull());
    SaveScreenshot(page, "printed-page-60dpi");
    // At 60 dpi: the strip spans x 60..120, y 600..606; the small picture x 300..420, y 60..180.
    auto dark = [&](int x, int y) { return qGray(page.pixel(x + ox, y + oy)) < 100; };
    // The points lie inside the strip and just outside it: 62 is near its left edge and 50 beyond
    // it, 595 is above and 610 below. For the small picture, 360, 120 is the middle and 290 lies
    // left of it.
    EXPECT_TRUE(dark(90, 603));
    EXPECT_TRUE(dark(62, 603));
    EXPECT_FALSE(dark(90, 595));
    EXPECT_FALSE(dark(90, 610));
    EXPECT_FALSE(dark(50, 600));
    EXPECT_TRUE(dark(360, 120));
    EXPECT_FALSE(dark(290, 120));
    // Nothing near the page's top-left, where the empty rectangle was.
    EXPECT_FALSE(dark(12, 30));
}

TEST_F(Printing, CaptionsAreFittedThreeCharactersAtATimeAndAlignedToTheBottom)
{
    QImage surface(2400, 1200, QImage::Format_RGB32);
    // 11811 dots per metre * 0.0254 is 300 dpi, which the device context must read from the
    // surface.
    surface.setDotsPerMeterX(11811); // 300 dpi
    surface.setDotsPerMeterY(11811);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    GQXPrintDC dc;
    dc.Attach(&painter);
    ASSERT_EQ(dc.GetResolution(), 300);
    const GQString text("Holiday pictures by the lake, summer");
    // With plenty of room the text comes back unchanged.
    EXPECT_STREQ(dc.FitCaption(text, 10000, 10).CStr(), text.CStr());
    const GQString fitted = dc.FitCaption(text, 600, 10);
    EXPECT_LT(fitted.GetLength(), text.GetLength());
    // The text loses three characters at a time until it fits, so the number removed is a multiple
    // of three.
    EXPECT_EQ((text.GetLength() - fitted.GetLength()) % 3, 0);
    // rfind from position 0 can match only at the start, so this checks that the fitted text is a
    // beginning of the original.
    EXPECT_EQ(std::string(text.CStr()).rfind(fitted.CStr(), 0), 0u);
    // Three characters more would not have fitted.
    const GQString longer = text.Left(fitted.GetLength() + 3);
    EXPECT_LT(dc.FitCaption(longer, 600, 10).GetLength(), longer.GetLength());
    // Nothing fits into a width of 1, so the result is empty and not a leftover part of a
    // character.
    EXPECT_STREQ(dc.FitCaption(GQString("é€ü"), 1, 10).CStr(), "");

    const GQRect box = R(100, 100, 1100, 700);
    dc.DrawCaption(GQString("Bottom"), box, 12, 1, 5);
    // The painter is ended before the surface is read, so that the drawing is finished.
    painter.end();
    // The loops find the box around the dark pixels. top stays -1 if nothing was drawn, and left
    // starts beyond the 2400 pixel width so that the first hit replaces it.
    int top = -1, bottom = -1, left = 10000, right = -1;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (qGray(surface.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(top, 0);
    // 12 points at 300 dpi is 50 pixels: the line's descent lies below the letters.
    EXPECT_GT(top, 600);
    EXPECT_LT(bottom, 700);
    // The letters end within 30 pixels of the box's lower edge at 700, with the descent in
    // between.
    EXPECT_GT(bottom, 670);
    // The box runs from 100 to 1100, so the text is centred around 600; the tolerance covers the
    // uneven space beside the letters.
    EXPECT_NEAR((left + right) / 2, 600, 10);
}
