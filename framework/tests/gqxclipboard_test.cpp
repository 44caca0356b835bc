/*
 * Checks the clipboard object for images: copying renders the picture only on demand, pasting
 * takes over a picture from another program, and ownership changes delete the former owner. The
 * fixture starts an application and fills a small source image with a known colour pattern, which
 * is compared after each trip through BMP, PNG or an image object. An object that became the owner
 * belongs to the clipboard, so the tests create it with new and do not delete it. Objects whose
 * copy or paste failed stay with the test.
 */
#include "gqxclipboard.h"
#include "testimageapplication.h"
#include "tilememorystartup.h"

#include "platform/system/memory.h"
#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <string>

namespace {

constexpr int kWidth = 5, kHeight = 3;

// Packed as 0xRRGGBB. The largest values, 4 * 50 = 200 and 2 * 80 = 160, fit a byte, and each
// pixel differs from the others, so flipped rows or swapped channels show up.
uint32_t Colour(int x, int y) { return uint32_t(x * 50) << 16 | uint32_t(y * 80) << 8 | 30; }

// A clipboard object that counts its renderings and says when it is deleted.
struct CountingClipboard : GQXImageClipboard {
    explicit CountingClipboard(bool* deleted = nullptr) : deleted(deleted) {}
    ~CountingClipboard() override
    {
        // The flag belongs to the test and has to outlive the object, which may be deleted as late
        // as ExitInstance.
        if (deleted)
            *deleted = true;
    }
    int RenderFormat(uint32_t format, platform::BlockHandle* dib) override
    {
        // Counted before the base class does the work, so a rendering that fails is counted too.
        ++renders;
        return GQXImageClipboard::RenderFormat(format, dib);
    }
    bool* deleted;
    int renders = 0;
};

struct ClipboardFixture : ::testing::Test {
    void SetUp() override
    {
        // Fixed figures replace those of the machine before InitInstance starts the application.
        SetMachineSource({[] { return uint64_t(64) << 20; }, [](const std::string&) { return uint64_t(100) << 20; }});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(source.Create(ModeRGB, kWidth, kHeight, nullptr), 0);
        uint8_t pixels[kHeight][kWidth * 3];
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                pixels[y][3 * x] = uint8_t(Colour(x, y) >> 16);
                pixels[y][3 * x + 1] = uint8_t(Colour(x, y) >> 8);
                pixels[y][3 * x + 2] = uint8_t(Colour(x, y));
            }
        GQRect all{0, 0, kWidth, kHeight};
        ASSERT_EQ(source.WriteRect(&pixels[0][0], kWidth * 3, &all, ChannelsRGB, 1, 0), 0);
    }
    void TearDown() override
    {
        source.Release(); // before the tile memory manager stops
        // A test that has already ended the application sets exited, so that ExitInstance does not
        // run twice.
        if (!exited)
            app.ExitInstance();
    }

    static QClipboard* System() { return QGuiApplication::clipboard(); }
    // Asking for the data is what triggers the rendering when the clipboard holds one of our
    // copies.
    static QByteArray Bmp() { return System()->mimeData()->data("image/bmp"); }

    static void ExpectSourcePixels(const QImage& picture)
    {
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, Colour(x, y)) << x << "," << y;
    }

    static void ExpectSourcePixels(GQXImage* image)
    {
        // ASSERT macros return from the function they stand in. They end this helper, not the test
        // that called it, and need it to return void.
        ASSERT_NE(image, nullptr);
        uint8_t pixels[kHeight][kWidth * 3];
        GQRect all{0, 0, kWidth, kHeight};
        ASSERT_EQ(image->ReadRect(&pixels[0][0], kWidth * 3, &all, ChannelsRGB, 1), 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(uint32_t(pixels[y][3 * x] << 16 | pixels[y][3 * x + 1] << 8 | pixels[y][3 * x + 2]),
                          Colour(x, y));
    }

    // Puts data of another program on the clipboard.
    static void Foreign(const QString& format, const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(format, bytes);
        // The clipboard takes ownership of the QMimeData, so it is not deleted here. Setting it
        // also makes our own object lose the clipboard.
        System()->setMimeData(data);
    }

    TestImageApplication app;
    GQXTmmImage source;
    bool exited = false;
};

TEST_F(ClipboardFixture, ACopyIsRenderedOnceWhenFirstAskedFor)
{
    auto* copy = new CountingClipboard;
    ASSERT_EQ(copy->SetImage(&source), 0);
    EXPECT_EQ(app.GetClipboardOwner(), copy);
    EXPECT_EQ(GQXClipboard::GetOwner(), copy);
    EXPECT_TRUE(IsImageOnClipboard());
    EXPECT_EQ(copy->renders, 0) << "nothing is rendered until someone asks";

    const QByteArray first = Bmp();
    const QByteArray second = Bmp();
    // Two requests, one rendering: the second is answered from the kept result.
    EXPECT_EQ(copy->renders, 1);
    EXPECT_EQ(first, second);
    // 14 bytes is the BMP file header alone, so there has to be something after it.
    ASSERT_GT(first.size(), 14);
    EXPECT_EQ(first.left(2), "BM");
    ExpectSourcePixels(QImage::fromData(first, "BMP"));
    ExpectSourcePixels(QImage::fromData(System()->mimeData()->data("image/png"), "PNG"));
    ExpectSourcePixels(copy->GetImage());
    // CopyImage returns a separate picture that the caller must delete, unlike GetImage, whose
    // result stays with the clipboard object.
    GQXImage* own = copy->CopyImage();
    ExpectSourcePixels(own);
    EXPECT_NE(own, copy->GetImage());
    delete own;
}

TEST_F(ClipboardFixture, CopyingAgainReplacesTheFirstObjectButNotItself)
{
    bool firstDeleted = false;
    auto* first = new CountingClipboard(&firstDeleted);
    ASSERT_EQ(first->SetImage(&source), 0);
    // Copying again on the current owner keeps it: only its old picture goes.
    ASSERT_EQ(first->SetImage(&source), 0);
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(app.GetClipboardOwner(), first);
    EXPECT_EQ(app.imagesDeleted, 1);

    // From this copy on, first is a dangling pointer and only the flag may be read.
    auto* second = new CountingClipboard;
    ASSERT_EQ(second->SetImage(&source), 0);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(app.imagesDeleted, 2) << "the first object's picture went with it";
    EXPECT_EQ(app.GetClipboardOwner(), second);
    ExpectSourcePixels(QImage::fromData(Bmp(), "BMP"));
    EXPECT_EQ(second->renders, 1);
}

TEST_F(ClipboardFixture, AFailedCopyHoldsNothingAndChangesNothing)
{
    System()->setText("before");
    auto* copy = new CountingClipboard;
    app.failImages = true;
    EXPECT_EQ(copy->SetImage(&source), ImageNoMemory);
    app.failImages = false;
    // The copy itself fails: the source cannot be read.
    struct Unreadable : GQXTmmImage {
        // Making the new picture succeeds here and only reading from the source fails, which
        // exercises the clean-up of a half-finished copy.
        int ReadRaw(uint8_t*, int32_t, const GQRect*, ChannelMask, uint32_t) override { return ImageBadArgument; }
    } unreadable;
    ASSERT_EQ(unreadable.Create(ModeRGB, kWidth, kHeight, nullptr), 0);
    EXPECT_EQ(copy->SetImage(&unreadable), ImageBadArgument);
    // The refused first attempt made no picture and the second made one, which is deleted again.
    EXPECT_EQ(app.imagesMade, 1);
    EXPECT_EQ(copy->GetImage(), nullptr);
    EXPECT_EQ(app.imagesDeleted, app.imagesMade);
    EXPECT_EQ(app.GetClipboardOwner(), nullptr);
    EXPECT_EQ(System()->text(), "before");
    // A failed copy did not become the owner, so the test still has to delete it.
    delete copy;
}

TEST_F(ClipboardFixture, PasteTakesAnotherProgramsPictureAndLeavesTheClipboard)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.setPixel(x, y, Colour(x, y));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "PNG");
    Foreign("image/png", png);
    // The pointer is kept to show that Paste does not even replace the data object with one of
    // equal content.
    const QMimeData* before = System()->mimeData();

    auto* paste = new CountingClipboard;
    ASSERT_EQ(paste->Paste(), 0);
    ExpectSourcePixels(paste->GetImage());
    EXPECT_EQ(app.GetClipboardOwner(), paste);
    EXPECT_EQ(System()->mimeData(), before) << "the clipboard keeps its content";
    EXPECT_EQ(System()->mimeData()->data("image/png"), png);
}

TEST_F(ClipboardFixture, PasteWithoutAPictureAnswers1AndLeavesTheClipboardAlone)
{
    auto* copy = new CountingClipboard;
    ASSERT_EQ(copy->SetImage(&source), 0);
    // Setting text deletes copy along with its ownership, so the pointer is not used again.
    System()->setText("words only");
    EXPECT_EQ(app.GetClipboardOwner(), nullptr) << "another program took the clipboard";
    // This one can live on the stack because a paste that finds no picture does not become the
    // owner.
    CountingClipboard paste;
    EXPECT_EQ(paste.Paste(), 1);
    EXPECT_EQ(paste.GetImage(), nullptr);
    EXPECT_EQ(System()->text(), "words only");
    EXPECT_FALSE(IsImageOnClipboard());
}

TEST_F(ClipboardFixture, BadDibsAreRefusedAndChangeNothing)
{
    // Builds a 40-byte bitmap header followed by rowBytes zero bytes. put writes n bytes with the
    // lowest first, at the header's offsets for size, width, height, planes, bits per pixel and
    // compression. For example, 100x100 at 24 bits needs 30000 bytes of rows, so a row count of 12
    // bytes is far too short.
    auto dib = [](int32_t width, int32_t height, int bits, uint32_t compression, std::size_t rowBytes) {
        std::string d(40 + rowBytes, '\0');
        auto put = [&](std::size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                d[at + i] = char(v >> (8 * i));
        };
        put(0, 40, 4);
        put(4, uint32_t(width), 4);
        put(8, uint32_t(height), 4);
        put(12, 1, 2);
        put(14, uint32_t(bits), 2);
        put(16, compression, 4);
        return d;
    };
    struct Case {
        const char* what;
        std::string dib;
    } cases[] = {
        {"shorter than its header", std::string("\x28\0\0\0\4\0\0\0", 8)},
        {"rows beyond the end", dib(100, 100, 24, 0, 12)},
        {"negative width", dib(-4, 2, 24, 0, 24)},
        {"16 bits per pixel", dib(2, 2, 16, 0, 8)},
        {"run-length compressed", dib(4, 2, 8, 1, 8 + 1024)},
        {"header size larger than the block", [&] {
             std::string d = dib(2, 2, 24, 0, 16);
             // The low byte of the header size changes from 40 to 240, while the whole block has
             // only 56 bytes.
             d[0] = char(0xF0);
             return d;
         }()},
    };
    auto* held = new CountingClipboard;
    ASSERT_EQ(held->SetImage(&source), 0);
    for (const Case& c : cases) {
        std::string file = "BM" + std::string(12, '\0') + c.dib;
        file[2] = char(file.size());
        // The pixel data starts after the 14-byte file header and the 40-byte bitmap header.
        file[10] = 54;
        Foreign("image/bmp", QByteArray::fromStdString(file));
        CountingClipboard paste;
        EXPECT_EQ(paste.Paste(), ImageErrorLatched) << c.what;
        EXPECT_EQ(paste.GetImage(), nullptr) << c.what;
        // The refused bytes have to be on the clipboard unchanged, since other programs may still
        // want them.
        EXPECT_EQ(Bmp().toStdString(), file) << c.what;
    }
}

TEST_F(ClipboardFixture, ExitEmptiesTheClipboardAndDropsTheOwner)
{
    bool deleted = false;
    auto* copy = new CountingClipboard(&deleted);
    ASSERT_EQ(copy->SetImage(&source), 0);
    // The source image has to go before ExitInstance stops the tile memory manager; TearDown would
    // release it too late here.
    source.Release();
    app.ExitInstance();
    exited = true;
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GQXClipboard::GetOwner(), nullptr);
    EXPECT_FALSE(IsImageOnClipboard());
}

TEST_F(ClipboardFixture, AnotherProgramTakingTheClipboardDropsTheOwnerOnly)
{
    bool deleted = false;
    auto* copy = new CountingClipboard(&deleted);
    ASSERT_EQ(copy->SetImage(&source), 0);
    Foreign("text/plain", "theirs");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(app.GetClipboardOwner(), nullptr);
    EXPECT_EQ(System()->text(), "theirs") << "not emptied";
    // The owner's picture is deleted with it, although the new clipboard content is left alone.
    EXPECT_EQ(app.imagesDeleted, 1);
}

} // namespace
