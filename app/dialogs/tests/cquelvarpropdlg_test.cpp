/*
 * Checks the texts and the preview that the picture properties dialog shows for real picture
 * files, which the fixture writes to disk and opens again through the registered file types. The
 * types must be registered before a file is opened, so the fixture's constructor does it. Tests
 * that build the dialog directly call OnInitDialog themselves, as no modal loop runs for them; the
 * last test goes through ShowPictureProperties instead. The static text functions are tried
 * without a dialog.
 */
#include "cquelvarpropdlg.h"
#include "dialogtestbase.h"

#include "imagefiles/gqxexifimagedocfiles.h"
#include "imagefiles/gqxtiffimagedocfile.h"
#include "imagefiles/tests/bmpfixtures.h"
#include "imagefiles/tests/exifblockbuilder.h"
#include "imagefiles/tests/jpegfixtures.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/answermodal.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Dlg = CQuelvarPropDlg;
using namespace exiftest;

class CQuelvarPropDlgTest : public dialogtest::DialogTest {
protected:
    CQuelvarPropDlgTest()
    {
        browsetest::RegisterPictureTypes();
        // Registered on top of the common picture types, so that exif.jpg opens as "Exif(JPEG)"
        // while a JPEG without an Exif segment still reports plain "JPEG".
        RegisterFileType(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile, FileTypeExifJPEG,
                         "Exif(JPEG) Images (*.jpg)", ".jpg", "EXIF File Format");
    }

    // A failed write is reported but the path is still returned; the test then stops at its own
    // check that the file opened.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = folder + name;
        EXPECT_TRUE(zvtest::WriteFile(path, bytes));
        return path;
    }
    // A TIFF of a picture in mode, written by the program's own TIFF writer.
    std::string WriteTiff(const std::string& name, ColourMode mode)
    {
        std::string path = folder + name;
        GQXMemoryImage image;
        EXPECT_EQ(image.Create(mode, 64, 48, nullptr), 0);
        GQXTiffImageDocFile doc;
        GQXDiskFile file(GQPathString(path.c_str()));
        doc.SetFile(&file);
        doc.SetHeaderFromImage(&image);
        EXPECT_EQ(doc.WriteImage(&image, nullptr), 0);
        return path;
    }
    // A BMP of count palette entries at 4 or 8 bits.
    std::string WriteBmp(const std::string& name, uint16_t bits, std::vector<bmptest::Rgb> palette)
    {
        bmptest::Spec spec;
        spec.width = 8;
        spec.height = 4;
        spec.bits = bits;
        spec.colourCount = uint32_t(palette.size());
        spec.palette = std::move(palette);
        // Four rows match the height, each of eight pixels. At 4 bits two pixels share a byte,
        // which makes 4 bytes a row, and at 8 bits a row takes 8. The fill 0x12 then means the
        // indices 1 and 2, or index 18, which lie inside the palettes of 16 and 256 entries used
        // below.
        spec.rows.assign(4, std::vector<uint8_t>(bits == 4 ? 4 : 8, 0x12));
        return Write(name, bmptest::Build(spec));
    }
    // Builds three linked directories and splices them into an ordinary JPEG as its Exif segment.
    // The first directory names the model QV-1 and the maker note carries KQ-0042; the two differ
    // so that the test can tell which one the dialog shows, and it expects KQ-0042.
    std::string ExifJpeg()
    {
        ExifBlockBuilder b(TiffIntel);
        // The enumerators are the positions of the Ifd calls below, so that PointerTo can refer to
        // a directory that is added later. Keep both in the same order.
        enum { ifd0, exif, note };
        b.Ifd({Ascii(0x010F, "Kestrin"), Ascii(0x0110, "QV-1"), PointerTo(0x8769, exif)});
        b.Ifd({PointerTo(0x927C, note, TiffUndefined)});
        // Lengths are given explicitly because a string made from a plain literal ends at its
        // first zero byte. The value is 7 characters and 25 zeros, 32 bytes in all.
        b.Ifd({Undefined(0x0209, std::string("KQ-0042") + std::string(25, '\0'))}, std::string("KESTR\0\0\1", 8));
        std::vector<uint8_t> block = b.Build();
        std::string payload = std::string("Exif\0\0", 6) + std::string(block.begin(), block.end());
        std::string plain = zvtest::ReadFile(browsetest::WriteJpeg(folder + "plain-for-exif.jpg", 320, 240));
        return Write("exif.jpg", jpegtest::Spliced(plain, jpegtest::AppSegment(0xE1, payload)));
    }
    // The caller owns the result and asserts it before use, so that a file that does not open ends
    // the test instead of dereferencing null.
    std::unique_ptr<GQXDocumentFile> Open(const std::string& path)
    {
        GQXDiskFile file {GQPathString(path.c_str())};
        return CreateDocumentFile(&file, FileTypePictureMask, true, true);
    }
    static QString Text(QWidget* dialog, int id) { return FindControl<QLabel>(dialog, id)->text(); }

    // The closing slash is needed, since paths are made by plain concatenation with the file name.
    std::string folder = zvtest::TestHome() + "pictures/";
};

TEST_F(CQuelvarPropDlgTest, ValuesOfEachKindOfFile)
{
    struct Case {
        std::string path;
        const char* format;
        const char* depth;
        const char* size;
        const char* make;
        const char* model;
        const char* shot; // null: none
    };
    // The two 8-bit bitmaps differ in their palettes only: one colour repeated reads as "256 Index
    // color" and a gray ramp as "256 Gray scale", so the bit depth alone cannot decide the text.
    std::vector<bmptest::Rgb> sixteen(16, bmptest::Rgb {200, 30, 30});
    std::vector<bmptest::Rgb> colours(256, bmptest::Rgb {30, 200, 30});
    const Case cases[] = {
        {browsetest::WriteJpeg(folder + "plain.jpg", 300, 200), "JPEG", "16.7 million colors", "300 x 200", "n/a",
         "n/a", nullptr},
        {ExifJpeg(), "Exif(JPEG)", "16.7 million colors", "320 x 240", "Kestrin", "KQ-0042", "properties-exif.png"},
        {WriteTiff("rgb.tif", ModeRGB), "TIFF", "16.7 million colors", "64 x 48", "n/a", "n/a", nullptr},
        {WriteBmp("sixteen.bmp", 4, sixteen), "Windows Bitmap", "16 Colors", "8 x 4", "n/a", "n/a",
         "properties-bmp16.png"},
        {WriteBmp("colours.bmp", 8, colours), "Windows Bitmap", "256 Index color", "8 x 4", "n/a", "n/a", nullptr},
        {WriteBmp("gray.bmp", 8, bmptest::GrayRamp(256)), "Windows Bitmap", "256 Gray scale", "8 x 4", "n/a", "n/a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto file = Open(c.path);
        ASSERT_TRUE(file);
        Dlg dialog(*file, true);
        dialog.OnInitDialog();
        dialog.show();
        EXPECT_EQ(Text(&dialog, Dlg::kNameId), QString::fromStdString(c.path.substr(c.path.rfind('/') + 1)));
        EXPECT_EQ(Text(&dialog, Dlg::kFormatId), c.format);
        EXPECT_EQ(Text(&dialog, Dlg::kColorDepthId), c.depth);
        EXPECT_EQ(Text(&dialog, Dlg::kPixelSizeId), c.size);
        EXPECT_EQ(Text(&dialog, Dlg::kManufacturerId), c.make);
        EXPECT_EQ(Text(&dialog, Dlg::kModelId), c.model);
        EXPECT_EQ(Text(&dialog, Dlg::kLocationId), QString::fromStdString(c.path));
        // The date depends on when the test runs, so it is only checked to be there.
        EXPECT_NE(Text(&dialog, Dlg::kUpdatedDateId), "n/a");
        EXPECT_FALSE(dialog.Preview().isNull());
        if (c.shot)
            Screenshot(&dialog, c.shot);
    }
}

TEST_F(CQuelvarPropDlgTest, ColorDepthOfModesNoTestFileHas)
{
    // No picture format here reads these modes; the texts still follow the colour mode.
    EXPECT_EQ(Dlg::ColorDepthText(ModeCMYK, 0), "16.7 million colors");
    EXPECT_EQ(Dlg::ColorDepthText(ModeGray4, 0), "16.7 million colors");
    EXPECT_EQ(Dlg::ColorDepthText(ModeRGB16, 0), "32768  colors");
    // Bilevel and indexed get different texts for the same second argument, 2, so the mode decides
    // between them.
    EXPECT_EQ(Dlg::ColorDepthText(ModeBilevel, 2), "2 colors (B/W)");
    EXPECT_EQ(Dlg::ColorDepthText(ModeIndexed, 2), "256 Index color");
}

TEST_F(CQuelvarPropDlgTest, FileSizeInWholeKilobytesRoundedUp)
{
    // A kilobyte is 1024 bytes: 1024 gives exactly 1K, one byte more already gives 2K, and an
    // empty file stays at 0K.
    for (auto [bytes, text] : {std::pair {1500u, "2K"}, {1024u, "1K"}, {0u, "0K"}, {1025u, "2K"}})
        EXPECT_EQ(Dlg::FileSizeText(bytes), text) << bytes;
}

TEST_F(CQuelvarPropDlgTest, UnreadableFileShowsNotAvailable)
{
    // A picture whose header cannot be read: only what the file system knows.
    browsetest::StubItem item("lost.jpg", 1500);
    // The stub supplies a name and 1500 bytes, shown as "2K"; the five values that need a header
    // fall back to "n/a".
    Dlg dialog(item, true);
    dialog.OnInitDialog();
    EXPECT_EQ(Text(&dialog, Dlg::kNameId), "lost.jpg");
    EXPECT_EQ(Text(&dialog, Dlg::kFileSizeId), "2K");
    for (int id : {Dlg::kFormatId, Dlg::kColorDepthId, Dlg::kPixelSizeId, Dlg::kManufacturerId, Dlg::kModelId})
        EXPECT_EQ(Text(&dialog, id), "n/a") << id;
    EXPECT_TRUE(dialog.Preview().isNull());

    // A JPEG whose header reads but whose picture does not decode: no preview.
    std::string jpeg = zvtest::ReadFile(browsetest::WriteJpeg(folder + "good.jpg", 200, 100));
    auto broken = Open(Write("broken.jpg", browsetest::Undecodable(jpeg)));
    ASSERT_TRUE(broken);
    Dlg second(*broken, true);
    second.OnInitDialog();
    EXPECT_TRUE(second.Preview().isNull());
    EXPECT_EQ(Text(&second, Dlg::kPixelSizeId), "200 x 100");
}

TEST_F(CQuelvarPropDlgTest, OpenedModallyAndClosedWithOk)
{
    auto file = Open(browsetest::WriteJpeg(folder + "modal.jpg", 160, 120));
    ASSERT_TRUE(file);
    QString shownName;
    // The answer is queued first because ShowPictureProperties does not return until the dialog
    // closes. The name is copied out while the dialog is open, as the test has no dialog to ask
    // afterwards.
    zvtest::AnswerNextModal<Dlg>([&shownName](Dlg* dialog) {
        shownName = Text(dialog, Dlg::kNameId);
        QTest::mouseClick(FindControl<QPushButton>(dialog, QDialog::Accepted), Qt::LeftButton);
    });
    ShowPictureProperties(*file);
    EXPECT_EQ(shownName, "modal.jpg");
}

} // namespace
