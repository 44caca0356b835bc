// The panel against scripted sources: its lists and locking, files that join
// the order and are kept or deleted, pictures received in memory.
#include "ctwainpaneldlg.h"
#include "gqpaneltwainacquire.h"
#include "scantesting.h"
#include "twainlink.h"

#include "imagefiles/gqxjpegimagedocfile.h"
#include "platform/files/folders.h"
#include "platform/testing/faketwainsource.h"
#include "resources/quelvarstrings.h"

#include <QComboBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace {

using zvtest::FakeSourceScript;

// Reads the visible entries in order, so a test can compare a whole list at once.
QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Drives a real panel against the scripted sources in provider. The provider is a fixture member,
// so it exists before a test builds its panel and outlives it.
class PanelTest : public scantest::ScanTest {
protected:
    // Chooses source index (1 on) and waits for the panel to unlock.
    void Choose(CTWAINPanelDlg& panel, int index)
    {
        // Changing the index starts the format query, which keeps the panel busy until the source
        // has been closed. A failed ASSERT_TRUE leaves only this helper; the test itself goes on.
        panel.SourceBox()->setCurrentIndex(index);
        ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }));
    }
    // The click starts the acquisition; waiting runs the event loop that delivers the source's
    // messages.
    void Scan(CTWAINPanelDlg& panel)
    {
        panel.ScanButton()->click();
        ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }));
    }
    // A source that can do file transfers: whatever format is asked, it writes the text "scanned"
    // to the given path and reports success. The tests follow that text into the order.
    static FakeSourceScript WritingSource(const std::string& product, std::vector<TW_UINT16> formats)
    {
        FakeSourceScript s;
        s.product = product;
        s.formats = std::move(formats);
        s.writeFile = [](const std::string& path, TW_UINT16) {
            std::ofstream(path) << "scanned";
            return true;
        };
        return s;
    }

    zvtest::FakeTwainProvider provider;
};

// The format list depends on the source chosen, and both controls lock again when the first entry
// is chosen.
TEST_F(PanelTest, ListsTheSourcesAndTheFormatsEachWrites)
{
    FakeSourceScript memoryOnly;
    memoryOnly.product = "Camera";
    memoryOnly.fileTransfers = false;
    // The sources are set before the panel is built, because the list is checked straight after
    // its construction.
    provider.sources = {WritingSource("Flatbed", {TWFF_TIFF, TWFF_JFIF, TWFF_BMP, 158}), memoryOnly,
                        WritingSource("Sheet feeder", {TWFF_BMP})};
    CTWAINPanelDlg panel;
    EXPECT_EQ(Items(panel.SourceBox()), (QStringList {"<Select a source>", "Flatbed", "Camera", "Sheet feeder"}));
    EXPECT_FALSE(panel.ScanButton()->isEnabled());
    EXPECT_FALSE(panel.FormatBox()->isEnabled());

    struct Case {
        int index;
        QStringList formats;
    };
    // Format 158 is offered by the first source but gets no entry. The memory-only source shows
    // JPEG alone, the format its received pictures are saved in.
    const Case cases[] = {{1, {"*.tif TIFF", "*.jpg JPEG", "*.bmp Bitmap"}}, {2, {"*.jpg JPEG"}}, {3, {"*.bmp Bitmap"}}};
    for (const Case& c : cases) {
        Choose(panel, c.index);
        EXPECT_EQ(Items(panel.FormatBox()), c.formats) << c.index;
        EXPECT_TRUE(panel.ScanButton()->isEnabled());
        EXPECT_TRUE(panel.FormatBox()->isEnabled());
    }
    // Entry 0 is the "Select a source" line, so there is nothing to scan from and no message is
    // due.
    panel.SourceBox()->setCurrentIndex(0);
    EXPECT_FALSE(panel.ScanButton()->isEnabled());
    EXPECT_FALSE(panel.FormatBox()->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
    panel.show();
    Choose(panel, 1);
    Screenshot(&panel, "twain-panel.png");
}

// Follows one written file through the combinations of backup setting, order answer and working
// folder.
TEST_F(PanelTest, WrittenFilesJoinTheOrderAndStayOnlyAsBackups)
{
    // Without a backup the file itself moves into the order's working folder
    // where the order names a place for it, else the order copies it.
    enum Joined { kNone, kCopied, kMoved };
    struct Case {
        const char* what;
        int backup;
        bool accepted;
        bool placed; // the order names its working folder
        Joined joined;
        bool kept;
        std::vector<unsigned> messages;
    };
    // With backup on, the order copies the file and the download stays. With backup off it is
    // moved, or copied and then deleted when no place is named. A refusal shows message 200 and
    // leaves the download only under backup on.
    const Case cases[] = {
        {"backup on", 1, true, true, kCopied, true, {}},
        {"backup off", 0, true, true, kMoved, false, {}},
        {"backup off, no working folder", 0, true, false, kCopied, false, {}},
        {"refused, backup off", 0, false, true, kNone, false, {200}},
        {"refused, backup on", 1, false, true, kNone, true, {200}},
    };
    const std::string working = platform::CacheFolder() + "working/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        provider.sources = {WritingSource("Flatbed", {TWFF_JFIF})};
        shell.config.cameraDownloadBackup = c.backup;
        shell.sheet.accepts = c.accepted;
        // Sheet, messages and folders outlive a round, so each is reset here; the panel is built
        // anew.
        shell.sheet.added.clear();
        shell.sheet.folder = c.placed ? working : "";
        messages.shown.clear();
        const std::string folder = shell.GetCameraDownloadFolder();
        for (const std::string& f : {folder, working}) {
            std::filesystem::remove_all(f);
            std::filesystem::create_directories(f);
        }
        // An existing number 41 makes the next free name PIC00042.jpg, which shows that numbering
        // continues from what is in the folder.
        std::ofstream(folder + "PIC00041.jpg") << "older";
        CTWAINPanelDlg panel;
        Choose(panel, 1);
        Scan(panel);
        const std::string path = folder + "PIC00042.jpg", moved = working + "PIC01.jpg";
        ASSERT_EQ(shell.sheet.added.size(), c.joined != kNone ? 1u : 0u);
        if (c.joined != kNone) {
            EXPECT_EQ(shell.sheet.added[0].path, c.joined == kMoved ? moved : path);
            // The sheet recorded the content when the picture was added, so this holds even if the
            // download has since been deleted.
            EXPECT_EQ(shell.sheet.added[0].bytes, "scanned");
            EXPECT_EQ(shell.sheet.added[0].copied, c.joined == kCopied);
        }
        // The download and the moved file are checked separately: after a move only the second
        // exists, after a refusal with backup off neither does.
        EXPECT_EQ(std::filesystem::exists(path), c.kept);
        EXPECT_EQ(std::filesystem::exists(moved), c.joined == kMoved) << "a refused picture leaves no file";
        EXPECT_EQ(MessageIds(), c.messages);
        EXPECT_TRUE(panel.CancelButton()->isEnabled());
    }
}

// Covers the path without a file from the source: strips are gathered into a picture, saved as
// JPEG and joined to the order.
TEST_F(PanelTest, APictureReceivedInMemoryJoinsTheOrderAsJpeg)
{
    FakeSourceScript source;
    source.product = "Camera";
    source.fileTransfers = false;
    source.info.ImageWidth = 3;
    source.info.ImageLength = 2;
    source.info.SamplesPerPixel = 3;
    source.info.BitsPerPixel = 24;
    source.info.PixelType = TWPT_RGB;
    // Three RGB pixels take 9 bytes, padded to 12 per row. The last three zeros of each row are
    // filler and must not reach the picture.
    source.strips = {{0, 2, 12, 0, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0}, 0}};
    provider.sources = {source};
    shell.config.cameraDownloadBackup = 0;
    CTWAINPanelDlg panel;
    Choose(panel, 1);
    Scan(panel);
    ASSERT_EQ(shell.sheet.added.size(), 1u);
    EXPECT_EQ(std::filesystem::path(shell.sheet.added[0].path).filename(), "PIC00001.jpg");
    // The download name was recorded, so the order copied the file; the original is then deleted
    // because backups are off.
    EXPECT_FALSE(std::filesystem::exists(shell.sheet.added[0].path)) << "backup off";
    // FF D8 are the two bytes that open a JPEG file.
    EXPECT_EQ(shell.sheet.added[0].bytes.substr(0, 2), "\xFF\xD8");
    GQXTmmImage* picture = panel.Acquisition()->Picture();
    ASSERT_TRUE(picture);
    // The received picture is compared rather than the file, since JPEG does not keep exact pixel
    // values. The 18 bytes are two rows of 9 without their padding.
    EXPECT_EQ(scantest::PixelsOf(*picture),
              (std::vector<uint8_t> {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
    EXPECT_TRUE(messages.shown.empty());
}

// A picture that cannot be received completely must not reach the order, and one message is shown
// for it.
TEST_F(PanelTest, PicturesThatDoNotArriveWholeAddNothing)
{
    struct Case {
        const char* what;
        int bits;
        TW_INT16 type;
        TW_UINT16 rc;
    };
    // The first case delivers both strips but has an unsupported depth. The second has a supported
    // depth, and its second strip fails after row 0 has arrived.
    const Case cases[] = {{"4-bit gray", 4, TWPT_GRAY, 0}, {"a failed strip", 8, TWPT_GRAY, TWRC_FAILURE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSourceScript source;
        source.product = "Camera";
        source.fileTransfers = false;
        source.info.ImageWidth = 8;
        source.info.ImageLength = 2;
        source.info.SamplesPerPixel = 1;
        source.info.BitsPerPixel = TW_INT16(c.bits);
        source.info.PixelType = c.type;
        source.strips = {{0, 1, 8, 0, std::vector<uint8_t>(8, 7), 0}, {1, 1, 8, 0, std::vector<uint8_t>(8, 7), c.rc}};
        provider.sources = {source};
        messages.shown.clear();
        CTWAINPanelDlg panel;
        Choose(panel, 1);
        Scan(panel);
        EXPECT_TRUE(shell.sheet.added.empty());
        EXPECT_EQ(MessageIds(), std::vector<unsigned> {quelvarstrings::kPictureNotCompleted});
    }
}

// Checks that unlocking follows the closing of the manager directly and does not depend on a
// timer.
TEST_F(PanelTest, ThePanelUnlocksAsSoonAsTheManagerHasClosed)
{
    provider.sources = {WritingSource("Flatbed", {TWFF_JFIF})};
    CTWAINPanelDlg panel;
    // Neither step waits for the panel's tick: posted events are delivered, timers are not run.
    panel.SourceBox()->setCurrentIndex(1);
    EXPECT_FALSE(panel.IsBusy()) << "the format query closed the manager";
    panel.ScanButton()->click();
    // The source has been enabled, but its answer is still a posted event, so the scan is under
    // way.
    EXPECT_TRUE(panel.IsBusy());
    // This single delivery carries the transfer, the joining of the order and the unlocking.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(TwainIsSourceManagerOpen());
    EXPECT_EQ(shell.sheet.added.size(), 1u);
    EXPECT_FALSE(panel.IsBusy()) << "the source's message ended the scan";
    EXPECT_TRUE(panel.ScanButton()->isEnabled());
}

// Closing the panel in mid-scan would take away the window that receives the source's messages, so
// close is refused until the scan has ended.
TEST_F(PanelTest, ThePanelStaysWhileTheSourceIsOpen)
{
    FakeSourceScript source = WritingSource("Flatbed", {TWFF_JFIF});
    provider.sources = {source};
    CTWAINPanelDlg panel;
    panel.show();
    Choose(panel, 1);
    // The source is enabled but has not answered yet.
    panel.ScanButton()->click();
    // Fixes the precondition: had the source already answered, the checks below would say nothing
    // about a busy panel.
    ASSERT_TRUE(TwainIsSourceManagerOpen());
    EXPECT_TRUE(panel.IsBusy());
    EXPECT_FALSE(panel.CancelButton()->isEnabled());
    EXPECT_FALSE(panel.close());
    EXPECT_TRUE(panel.isVisible());
    // Runs the event loop until the source has answered; the refused close must not have cost the
    // picture.
    ASSERT_TRUE(WaitFor([&panel] { return !panel.IsBusy(); }));
    EXPECT_EQ(shell.sheet.added.size(), 1u);
    EXPECT_TRUE(panel.close());
}

} // namespace
