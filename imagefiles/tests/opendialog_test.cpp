/*
 * Works the open dialog as a user would and checks its filters, its preview and the document file
 * it returns. Each test gives WithDialog two callables: one calls Run, the other acts on the
 * dialog while it is up and must end it with Open or Cancel; what Run returned comes back to the
 * test. A selection makes a document file at once, a stored thumbnail shows directly, and
 * otherwise a placeholder stands until a delayed decode delivers. IsAnyRunning tells whether such
 * a decode is active.
 */
#include "dialogtesting.h"
#include "gqmthumbnailgenerator.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxprogress.h"
#include "imagefiles/dialogs/gqxopendialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using dialogtest::DialogTest;

namespace {

// One value serves for x and y because the preview is square.
constexpr int kPreviewCentre = GQXOpenDialog::kPreviewSide / 2;

// A picture type whose decode runs until it is cancelled.
class EndlessPicture : public FakePictureFile {
public:
    EndlessPicture() : FakePictureFile(0x10042, "SLOW") {}
    // The copy keeps the derived type, so a clone's decode is endless too. The flag below is
    // static and shows a running decode whichever copy performs it.
    GQXDocumentFile* Clone() const override { return new EndlessPicture(*this); }
    // Without a stored thumbnail, a preview can come only from ReadImage.
    int LoadThumbnail() override { return SetStatus(ImageErrorNoThumbnail); }
    int ReadImage(GQXImage*, GQXUIContext* context) override
    {
        GQXProgress progress(context);
        decoding.store(true);
        // Cancelling through the context is the only way out; if the dialog failed to cancel, this
        // loop would never end.
        while (!progress.IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        decoding.store(false);
        return SetStatus(ImageErrorCancelled);
    }
    // Atomic because the decode sets it while the test polls it from the thread that works the
    // dialog.
    static std::atomic<bool> decoding;
};
std::atomic<bool> EndlessPicture::decoding {false};

GQXDocumentFile* MakeEndless() { return new EndlessPicture; }

// The preview frame's centre pixel and one on its diagonal.
QRgb PixelOf(QWidget& frame, int x, int y) { return frame.grab().toImage().pixel(x, y); }

void Cancel(QFileDialog& dialog) { dialog.reject(); }

void Open(QFileDialog& dialog)
{
    // Clicks the real button instead of calling accept, so the dialog's own handling of Open runs.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
}

} // namespace

TEST_F(DialogTest, OpenDialogListsTheTypesAndPreselectsAllApplicationFiles)
{
    // Every name and every pattern ends with a bar. The last entry joins the patterns of all
    // types, and *.jpg stands there twice because JPEG and Exif each contribute it.
    EXPECT_EQ(GQXOpenDialog::BuildFilter(FileTypePictureMask),
              "JPEG Images (*.jpg)|*.jpg|TIFF Images (*.tif)|*.tif|BMP Images (*.bmp)|*.bmp|"
              "Exif(JPEG) Images (*.jpg)|*.jpg|NVQ Images (*.nvq)|*.nvq|"
              "All application files|*.jpg;*.tif;*.bmp;*.jpg;*.nvq;|");
    // A mask that matches no type gives an empty string, without even the entry for all files.
    EXPECT_EQ(GQXOpenDialog::BuildFilter(0x200000), "");
    GQXOpenDialog open;
    auto file = WithDialog(
        [&](QFileDialog& dialog) {
            // The same list in Qt's form: patterns in brackets, separated by spaces.
            EXPECT_EQ(dialog.nameFilters(),
                      (QStringList {"JPEG Images (*.jpg)", "TIFF Images (*.tif)", "BMP Images (*.bmp)",
                                    "Exif(JPEG) Images (*.jpg)", "NVQ Images (*.nvq)",
                                    "All application files (*.jpg *.tif *.bmp *.jpg *.nvq)"}));
            EXPECT_EQ(dialog.selectedNameFilter(), "All application files (*.jpg *.tif *.bmp *.jpg *.nvq)");
            EXPECT_EQ(dialog.windowTitle(), "Picture File");
            // The preview frame and the controls looked up below are Qt child widgets, which a
            // native dialog would not offer.
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
            ASSERT_NE(open.PreviewFrame(), nullptr);
            EXPECT_TRUE(open.PreviewFrame()->isVisible());
            for (const char* hidden : {"control13580", "control13591", "control13592"})
                EXPECT_FALSE(dialog.findChild<QWidget*>(hidden)->isVisible()) << hidden;
            EXPECT_TRUE(dialog.findChild<QPushButton*>("control1139")->isVisible());
            Cancel(dialog);
        },
        [&] { return open.Run(FileTypePictureMask); });
    EXPECT_EQ(file, nullptr);
}

TEST_F(DialogTest, QuickMovesMakeDocumentFilesButDecodeOnlyOnceTheSelectionStays)
{
    const std::string a = WriteBmp("a.bmp", 120, 80), b = WriteBmp("b.bmp", 90, 90), c = WriteBmp("c.bmp", 300, 200);
    GQXOpenDialog open;
    bool diagonals = false, thumbnail = false;
    auto file = WithDialog(
        [&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(folder));
            std::string path;
            // Three selections in quick succession: each must replace the document file at once,
            // while no decode may have started for any of them.
            for (const std::string& p : {a, b, c}) {
                ASSERT_TRUE(Select(dialog, p));
                ASSERT_NE(open.CurrentDocumentFile(), nullptr);
                open.CurrentDocumentFile()->GetPath(path);
                EXPECT_EQ(path, p);
                EXPECT_EQ(open.CurrentDocumentFile()->GetFormatId(), FileTypeBMP);
                EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
            }
            // The placeholder shows at once: a black pixel on the frame's diagonal.
            QFrame& frame = *open.PreviewFrame();
            // Lets pending paint events through before the frame is grabbed.
            QApplication::processEvents();
            // One point for each diagonal. The outcome is kept in a flag and checked after the
            // dialog has closed.
            diagonals = qGray(PixelOf(frame, 40, 40)) < 60 && qGray(PixelOf(frame, 40, 124)) < 60;
            Screenshot(dialog, "opendialog_bmp_diagonals.png");
            EXPECT_EQ(open.CurrentDocumentFile()->GetLoadedImage(), nullptr);
            // Once the timer fires the decode runs and the thumbnail replaces them.
            thumbnail = WaitUntil([&] { return open.CurrentDocumentFile()->GetLoadedImage() != nullptr; });
            // The condition is never true, so this waits its full time and the result is of no
            // interest.
            WaitUntil([] { return false; }); // a few repaints
            GQXImage* loaded = open.CurrentDocumentFile()->GetLoadedImage();
            // A missing thumbnail is reported by the flag after the dialog; the guard only avoids
            // using a null image here.
            if (loaded) {
                // The last picture is 300 pixels wide and must arrive reduced to 160.
                EXPECT_EQ(loaded->Width(), 160);
                QRgb centre = PixelOf(frame, kPreviewCentre, kPreviewCentre);
                EXPECT_GT(qBlue(centre), 120); // the picture's blue, no longer the frame's background
            }
            Screenshot(dialog, "opendialog_bmp_thumbnail.png");
            Open(dialog);
        },
        [&] { return open.Run(FileTypePictureMask); });
    EXPECT_TRUE(diagonals);
    EXPECT_TRUE(thumbnail);
    ASSERT_NE(file, nullptr);
    std::string path;
    file->GetPath(path);
    EXPECT_EQ(path, c);
    // The returned document file still carries the thumbnail made for the preview.
    EXPECT_NE(file->GetLoadedImage(), nullptr);
    EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
}

TEST_F(DialogTest, AStoredThumbnailShowsAtOnce)
{
    // JPEG files that carry a small orange thumbnail of a gray picture: in a
    // JFXX segment (a camera text file) and in the Exif block.
    struct Case {
        const char* name;
        uint32_t code;
        int32_t kind;
        const char* screenshot;
    } cases[] = {
        {"stored.jpg", FileTypeJPEG, JPEGKindCameraText, "opendialog_stored_thumbnail.png"},
        {"exif.jpg", FileTypeExifJPEG, JPEGKindExif, "opendialog_exif_preview.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + c.name;
        {
            // The inner block ends the writer's life before the dialog opens the same path.
            std::unique_ptr<GQXJPEGImageDocFile> writer(
                static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
            GQXDiskFile disk {GQPathString(path.c_str())};
            writer->SetFile(&disk);
            writer->SetFileType(c.code);
            writer->SetKind(c.kind);
            auto thumb = std::make_unique<GQXMemoryImage>();
            thumb->Create(ModeRGB, 80, 60, nullptr);
            // Orange and gray are chosen to be told apart at the preview's centre: orange has red
            // 250 and blue 20, while gray has 90 for both and would fail the red > 200 and blue <
            // 80 checks.
            const uint8_t orange[3] = {250, 140, 20};
            GQRect all = thumb->Bounds();
            thumb->FillRectColor(orange, &all, ChannelsRGB, 0);
            // release gives the thumbnail to the writer, which must have it before WriteImage so
            // that it goes into the file.
            writer->SetLoadedImage(thumb.release());
            GQXMemoryImage picture;
            picture.Create(ModeRGB, 640, 480, nullptr);
            const uint8_t gray[3] = {90, 90, 90};
            GQRect whole = picture.Bounds();
            picture.FillRectColor(gray, &whole, ChannelsRGB, 0);
            ASSERT_EQ(writer->WriteImage(&picture, nullptr), 0);
        }
        GQXOpenDialog open;
        auto file = WithDialog(
            [&](QFileDialog& dialog) {
                dialog.setDirectory(QString::fromStdString(folder));
                ASSERT_TRUE(Select(dialog, path));
                QApplication::processEvents();
                QRgb centre = PixelOf(*open.PreviewFrame(), kPreviewCentre, kPreviewCentre);
                EXPECT_GT(qRed(centre), 200);
                EXPECT_LT(qBlue(centre), 80);
                // With no decode running and no wait before the pixel was taken, the orange can
                // only come from the stored thumbnail.
                EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
                Screenshot(dialog, c.screenshot);
                Open(dialog);
            },
            [&] { return open.Run(FileTypePictureMask); });
        ASSERT_NE(file, nullptr);
        // Both files end in .jpg, so the differing format codes must come from the content.
        EXPECT_EQ(file->GetFormatId(), c.code);
    }
}

TEST_F(DialogTest, CancelWhileADecodeRunsStopsIt)
{
    // The code here matches the one EndlessPicture passes to its base class.
    RegisterFileType(MakeEndless, 0x10042, "Slow pictures (*.slw)", ".slw", "Slow");
    std::string path = folder + "endless.slw";
    // 50 x 40 x 3 = 6000 bytes of picture data. Their values do not matter, as ReadImage never
    // looks at them.
    ASSERT_TRUE(zvtest::WriteFile(path, FakePictureFile::Encode("SLOW", 50, 40, ModeRGB,
                                                                std::vector<uint8_t>(50 * 40 * 3, 1))));
    GQXOpenDialog open;
    bool started = false;
    auto file = WithDialog(
        [&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(folder));
            dialog.selectNameFilter("Slow pictures (*.slw)");
            ASSERT_TRUE(Select(dialog, path));
            // Cancel must come while the decode is really running; an earlier one would test only
            // the delay before it.
            started = WaitUntil([] { return EndlessPicture::decoding.load(); });
            Cancel(dialog);
        },
        [&] { return open.Run(FileTypePictureMask); });
    EXPECT_TRUE(started);
    EXPECT_EQ(file, nullptr);
    // Checked without waiting: by the time Run has returned, the decode must already have ended.
    EXPECT_FALSE(EndlessPicture::decoding.load());
    EXPECT_FALSE(GQMThumbnailGenerator::IsAnyRunning());
}

TEST_F(DialogTest, ATextFileNamedJpgGivesTheMessageAndNoDocument)
{
    std::string path = folder + "notes.jpg";
    ASSERT_TRUE(zvtest::WriteFile(path, "this is only text, not a picture at all"));
    GQXOpenDialog open;
    auto file = WithDialog(
        [&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(folder));
            ASSERT_TRUE(Select(dialog, path));
            // The content is rejected on selection, so there is no document file even before Open
            // is pressed.
            EXPECT_EQ(open.CurrentDocumentFile(), nullptr);
            Open(dialog);
        },
        [&] { return open.Run(FileTypePictureMask); });
    EXPECT_EQ(file, nullptr);
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unknown file type or invalid file format");

    // A name typed after the last selection is the one opened.
    const std::string bmp = WriteBmp("typed.bmp", 20, 10);
    auto typed = WithDialog(
        [&](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(folder));
            ASSERT_TRUE(Select(dialog, path));
            // notes.jpg is still the selected file, and the typed name must win over it. It has no
            // folder, so it is taken from the directory set above. The same dialog object runs a
            // second time here, after a run that ended without a document.
            NameBox(dialog)->setText("typed.bmp");
            Open(dialog);
        },
        [&] { return open.Run(FileTypePictureMask); });
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetFormatId(), FileTypeBMP);
}
