/*
 * Drives the clipboard class through Qt's clipboard in this process, and once through a second
 * process on an X server. A test DIB goes in as a block or as a callback that renders on demand,
 * and comes out as image/bmp or image/png data, or as a DIB again through ReadDib. BMP and DIB
 * results are compared byte for byte with what the helpers build, and pictures that passed through
 * PNG by pixel. The clipboard object is shared by the whole process, so each fixture test first
 * puts its own contents there.
 */
#include "clipboard.h"
#include "testdib.h"

#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdlib>

using platform::BlockFree;
using platform::BlockHandle;
using platform::Clipboard;
using zvtest::BlockOf;
using zvtest::BmpFileOf;
using zvtest::BytesOf;
using zvtest::DibColour;
using zvtest::MakeDib;

namespace {

struct ClipboardTest : ::testing::Test {
    // The application refers to argc and argv for as long as it lives, so they are members
    // declared ahead of it: made before it and destroyed after it.
    int argc = 1;
    char name[10] = "clipboard";
    char* argv[2] = {name, nullptr};
    QGuiApplication app{argc, argv};
    Clipboard& clipboard = Clipboard::Instance();

    static QByteArray Data(const QString& format) { return QGuiApplication::clipboard()->mimeData()->data(format); }

    // Offers the DIB on request and counts the renders.
    void OfferOnRequest(const std::string& dib)
    {
        // The DIB is captured by value, because the callback runs after this function has
        // returned, if it runs at all.
        ASSERT_TRUE(clipboard.OfferDibOnRequest([this, dib] {
            ++renders;
            return BlockOf(dib);
        }));
    }

    static void ExpectPixels(const QImage& picture, int width, int height)
    {
        // A wrong size ends the check here, before pixel() is asked for points outside the
        // picture. The mask below drops the alpha byte.
        ASSERT_EQ(picture.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, DibColour(x, y)) << x << "," << y;
    }

    int renders = 0;
};

TEST_F(ClipboardTest, OnRequestRendersOnceAtTheFirstRequestAsBmpAndPng)
{
    const std::string dib = MakeDib(5, 3, 24);
    OfferOnRequest(dib);
    EXPECT_TRUE(clipboard.HasDib());
    EXPECT_TRUE(clipboard.OwnsData());
    EXPECT_EQ(renders, 0) << "offering renders nothing";

    const QByteArray bmp = Data("image/bmp");
    EXPECT_EQ(bmp.toStdString(), BmpFileOf(dib, 0));
    EXPECT_EQ(Data("image/bmp"), bmp);
    const QByteArray png = Data("image/png");
    EXPECT_EQ(renders, 1) << "later requests and the PNG reuse the first rendering";
    ExpectPixels(QImage::fromData(bmp, "BMP"), 5, 3);
    ExpectPixels(QImage::fromData(png, "PNG"), 5, 3);
}

TEST_F(ClipboardTest, TheFileHeaderPointsPastTheColourTable)
{
    // The rows start after 14 bytes of file header, 40 of info header and 4 for each table entry.
    // That is 54 for a plain 24-bit DIB, 54 + 256 * 4 = 1078 for 8 bits with biClrUsed 0, and 54 +
    // 16 * 4 = 118 with 16 colours. A 24-bit DIB may carry a table as well: its 2 entries move the
    // rows to 62.
    struct Case {
        int bits;
        uint32_t colours; // biClrUsed
        uint32_t entries; // table entries before the rows
    } cases[] = {{24, 0, 0}, {32, 0, 0}, {8, 0, 256}, {8, 16, 16}, {24, 2, 2}};
    for (const Case& c : cases) {
        const std::string dib = MakeDib(4, 2, c.bits, c.colours);
        BlockHandle block = BlockOf(dib);
        ASSERT_TRUE(clipboard.OfferDib(block));
        BlockFree(block); // the offer holds its own copy
        EXPECT_EQ(Data("image/bmp").toStdString(), BmpFileOf(dib, c.entries)) << c.bits << " bits, " << c.colours;
    }
}

TEST_F(ClipboardTest, ARenderingThatFailsGivesNoData)
{
    // An empty handle means that rendering failed. The failure is kept as the answer, so the
    // second request does not run the callback again.
    ASSERT_TRUE(clipboard.OfferDibOnRequest([this] {
        ++renders;
        return BlockHandle{};
    }));
    EXPECT_TRUE(Data("image/bmp").isEmpty());
    EXPECT_TRUE(Data("image/bmp").isEmpty());
    EXPECT_EQ(renders, 1);
    EXPECT_FALSE(clipboard.OfferDib(nullptr));
}

TEST_F(ClipboardTest, ReadsItsOwnOfferBack)
{
    const std::string dib = MakeDib(3, 4, 24);
    OfferOnRequest(dib);
    // Reading makes the pending offer render. The block returned belongs to the caller, who frees
    // it.
    BlockHandle read = clipboard.ReadDib();
    EXPECT_EQ(BytesOf(read), dib);
    BlockFree(read);
    EXPECT_TRUE(clipboard.OwnsData()) << "reading leaves the clipboard as it was";
}

TEST_F(ClipboardTest, ReadsOtherProgramsPicturesAsDibs)
{
    const std::string dib = MakeDib(6, 2, 24);
    // A BMP file whose rows start 8 bytes after its header: the gap is dropped.
    std::string gapped = BmpFileOf(dib.substr(0, 40), 0) + std::string(8, 'x') + dib.substr(40);
    // Byte 10 is the low byte of the offset to the rows. 14 + 40 + 8 = 62 fits in it, so the bytes
    // above it need no change.
    gapped[10] = char(54 + 8);
    // setMimeData takes ownership of the object, so it is not deleted here.
    auto* withGap = new QMimeData;
    withGap->setData("image/bmp", QByteArray::fromStdString(gapped));
    QGuiApplication::clipboard()->setMimeData(withGap);
    ASSERT_TRUE(clipboard.HasDib());
    BlockHandle read = clipboard.ReadDib();
    EXPECT_EQ(BytesOf(read), dib);
    BlockFree(read);

    // A browser's PNG (with an alpha channel) arrives as a 24-bit DIB.
    QImage picture(6, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, 0xFF000000 | DibColour(x, y));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "PNG");
    auto* browser = new QMimeData;
    browser->setData("image/png", png);
    browser->setText("a picture");
    QGuiApplication::clipboard()->setMimeData(browser);
    ASSERT_TRUE(clipboard.HasDib());
    read = clipboard.ReadDib();
    const std::string bytes = BytesOf(read);
    BlockFree(read);
    // Six 24-bit pixels take 18 bytes, padded to 20 because rows end on a multiple of 4; two rows
    // and the 40-byte header make 80. Byte 14 is the low byte of the bit count.
    ASSERT_EQ(bytes.size(), 40u + 2 * 20);
    EXPECT_EQ(bytes[14], 24);
    ExpectPixels(QImage::fromData(QByteArray::fromStdString(BmpFileOf(bytes, 0)), "BMP"), 6, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a picture");
}

TEST_F(ClipboardTest, NoPictureLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText("words");
    EXPECT_FALSE(clipboard.HasDib());
    EXPECT_EQ(clipboard.ReadDib(), nullptr);
    auto* broken = new QMimeData;
    broken->setData("image/png", "not a picture");
    QGuiApplication::clipboard()->setMimeData(broken);
    EXPECT_EQ(clipboard.ReadDib(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), "not a picture");
}

TEST_F(ClipboardTest, TellsWhenAnotherTookTheClipboardButNotForItsOwnChanges)
{
    int lost = 0;
    QObject::connect(&clipboard, &Clipboard::DataLost, [&] { ++lost; });
    OfferOnRequest(MakeDib(2, 2, 24));
    OfferOnRequest(MakeDib(3, 3, 24));
    EXPECT_EQ(lost, 0) << "a new offer replaces the old one quietly";
    clipboard.Empty();
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(clipboard.HasDib());
    EXPECT_FALSE(clipboard.OwnsData());

    OfferOnRequest(MakeDib(2, 2, 24));
    // The loss is told when the clipboard passes to someone else, not when that contents is
    // replaced in turn. Nobody asked for the picture, so it is lost without having been rendered.
    QGuiApplication::clipboard()->setText("someone else's");
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(clipboard.OwnsData());
    QGuiApplication::clipboard()->setText("and again");
    EXPECT_EQ(lost, 1) << "told once";
    EXPECT_EQ(renders, 0);
}

// A second process on a real X server pastes twice: one rendering, the same bytes both times.
TEST(ClipboardX11, AnotherProgramPastesTwiceFromOneRendering)
{
    const std::string dir = zvtest::TestHome();
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // the X libraries keep what they load
    // With -a, xvfb-run picks a free display number, so a server that is already running does not
    // get in the way.
    const zvtest::ProgramResult result = zvtest::RunProgram("/usr/bin/xvfb-run", {"-a", CLIPBOARD_PEER, dir});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "renders 1\n");
    const std::string expected = BmpFileOf(MakeDib(7, 5, 24), 0);
    EXPECT_EQ(zvtest::ReadFile(dir + "paste0.bmp"), expected);
    EXPECT_EQ(zvtest::ReadFile(dir + "paste1.bmp"), expected);
}

} // namespace
