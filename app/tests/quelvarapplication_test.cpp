/*
 * Runs the whole program inside each test and checks what start-up has put in place, from tile
 * memory and picture formats to the idle disk probe and the scanner command. The first two tests
 * set the string table, build the application and call InitInstance themselves; the others receive
 * a started program as app from QuelvarStarted. Commands go through the main frame or straight to
 * the application, and results are read back from its state, from the disk, or from scripted
 * messages and dialogs. ExitInstance closes each test.
 */
#include "gqxquelvarappframewindow.h"
#include "quelvarbrowseshell.h"
#include "quelvartestapp.h"

#include "app/scan/ctwainpaneldlg.h"
#include "browse/sheet/gqxcontactsheetdocument.h"
#include "framework/app/tilememorystartup.h"
#include "framework/files/documentfileservices.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/settings/gqxbasicconfig.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/tiles/tmmglue.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/memorystatus.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/faketwainsource.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "platform/ui/windowplacement.h"
#include "resources/quelvarstrings.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>


// On the machine it runs on: the budget from its memory, the spill file in the cache folder.
TEST(QuelvarApplication, StartsTileMemoryForThisMachineAndLeavesNoSpillFile)
{
    // The table is made current before the application exists, so texts looked up during start-up
    // already come from it.
    platform::SetCurrentStringTable(&quelvar_strings());
    int argc = 1;
    // A writable array, because argv holds non-const char pointers. These locals are declared
    // before app and so outlive it.
    char name[] = "quelvar";
    char* argv[] = {name, nullptr};
    QuelvarApplicationWithoutUplinker app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(TmmGetStats().started);
    // The expected limit is worked out afresh, so the test holds no fixed figure and depends on
    // UsableMemoryBytes leading to the same budget as at start-up.
    EXPECT_EQ(TmmGetStats().residentLimit, TileMemoryBudgetKB(platform::UsableMemoryBytes()) / 48);
    EXPECT_EQ(TmmSpillFilePath(), platform::CacheFolder() + "TMMSPILL.TMP");
    // Seeing the file here gives the check after ExitInstance its meaning: it was there and has
    // been removed.
    EXPECT_TRUE(std::filesystem::exists(TmmSpillFilePath()));

    // Five distinct ids, so no duplicate can hold the count down; the list must still end at
    // exactly kRecentFilterCount.
    for (uint32_t id = 1; id <= 5; ++id)
        app.AddRecentFilter(id, id, nullptr);
    EXPECT_EQ(app.GetRecentFilterCount(), QuelvarApplication::kRecentFilterCount);
    app.ExitInstance();
    // app is still alive at this point, so ExitInstance and not the destructor has to stop tile
    // memory and remove the file.
    EXPECT_FALSE(TmmGetStats().started);
    EXPECT_FALSE(std::filesystem::exists(TmmSpillFilePath()));
}

// Looks formats up by code, then checks the order of the picture list, then opens a real file
// through the services, and last changes the compression setting. The setting comes last because
// it changes a default shared by JPEG files made later.
TEST(QuelvarApplication, RegistersThePictureFormatsAndTheirSettings)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    int argc = 1;
    char name[] = "quelvar";
    char* argv[] = {name, nullptr};
    QuelvarApplicationWithoutUplinker app(argc, argv);
    ASSERT_TRUE(app.InitInstance());

    const FileTypeEntry* jpeg = FindFileType(FileTypeJPEG);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_STREQ(jpeg->filterText.CStr(), "JPEG Images (*.jpg)");
    EXPECT_STREQ(jpeg->extension, ".jpg");
    // The braced list compiles only if both tuples have one type: the literals decay to const
    // char* and the two codes must share a type.
    for (auto [code, filter, extension] : {std::tuple {FileTypeTIFF, "TIFF Images (*.tif)", ".tif"},
                                           std::tuple {FileTypeExifJPEG, "Exif(JPEG) Images (*.jpg)", ".jpg"}}) {
        const FileTypeEntry* entry = FindFileType(code);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->filterText.CStr(), filter);
        EXPECT_STREQ(entry->extension, extension);
    }
    const FileTypeEntry* bmp = FindFileType(FileTypeBMP);
    ASSERT_NE(bmp, nullptr);
    EXPECT_STREQ(bmp->filterText.CStr(), "BMP Images (*.bmp)");
    EXPECT_STREQ(bmp->extension, ".bmp");
    EXPECT_STREQ(bmp->formatName.CStr(), "BMP File Format");
    const FileTypeEntry* nvq = FindFileType(FileTypeNVQ);
    ASSERT_NE(nvq, nullptr);
    EXPECT_STREQ(nvq->filterText.CStr(), "NVQ Images (*.nvq)");
    EXPECT_STREQ(nvq->extension, ".nvq");
    EXPECT_STREQ(nvq->formatName.CStr(), "NVQ File Format");
    // JPEG first, NVQ last, BMP between them.
    FileTypeList types = GetFileTypeList(FileTypePictureMask);
    // The count is asserted first because the last entry is read at Count() - 1, which would be -1
    // for an empty list.
    ASSERT_GE(types.Count(), 3);
    EXPECT_EQ(types.GetTypeCode(0), FileTypeJPEG);
    EXPECT_EQ(types.GetTypeCode(types.Count() - 1), FileTypeNVQ);

    // A JPEG picture under another name is still found through the framework's services.
    std::string path = zvtest::TestHome() + "scan.tif";
    {
        // The inner scope destroys the writer and the disk file before the path is opened again,
        // so the reader meets a finished file.
        std::unique_ptr<GQXDocumentFile> writer(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
        GQXDiskFile file{GQPathString(path.c_str())};
        writer->SetFile(&file);
        GQXMemoryImage picture;
        // Create and WriteImage both report success as 0.
        ASSERT_EQ(picture.Create(ModeGray, 8, 8, nullptr), 0);
        ASSERT_EQ(static_cast<GQXJPEGImageDocFile&>(*writer).WriteImage(&picture, nullptr), 0);
    }
    ASSERT_NE(GetDocumentFileServices(), nullptr);
    // FileTypeAnyMask leaves the format open. The .tif ending and the JPEG content disagree, and
    // the content has to win.
    std::unique_ptr<FrameworkDocumentFile> opened =
        GetDocumentFileServices()->CreateDocumentFile(path, FileTypeAnyMask, true, true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetFormatId(), FileTypeJPEG);

    // The "JPEG Compression" setting reaches JPEG files made afterwards.
    GQXBasicConfig settings("Software", "Zentova", "Quelvar", "1.0", "Settings");
    // The argument is a setting and not a quality: 2 has to come out as quality 75. The static
    // default carries it on, so a file object created next reports 75 without being told.
    settings.SetJPEGCompression(2);
    EXPECT_EQ(GQXJPEGImageDocFile::GetDefaultQuality(), 75);
    std::unique_ptr<GQXDocumentFile> made(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    EXPECT_EQ(static_cast<GQXJPEGImageDocFile&>(*made).GetQuality(), 75);
    app.ExitInstance();
}

namespace {

// Adds nothing to the started program; it gives the tests below a suite name of their own.
struct QuelvarRunning : QuelvarStarted {};

} // namespace

// The probe runs on the first idle pass, then on every sixth, until it warned once;
// a disk with 14,999,999 free bytes warns, one with 15,000,000 does not.
TEST_F(QuelvarRunning, WarnsOnceOfALowDiskFromTheIdleProbe)
{
    // Has to exist before the idle passes, so that a warning is recorded in shown.
    zvtest::ScriptedMessages messages;
    struct Case {
        uint64_t free;
        bool warns;
    };
    // The quiet case runs first, so no warning has been given yet when the second case needs one.
    for (const Case& c : {Case {15'000'000, false}, Case {14'999'999, true}}) {
        std::vector<std::string> asked;
        // Only the program folder reports the amount under test. The others report 2 to the power
        // of 40 bytes, so the warning can come from no other folder.
        app.SetFreeSpaceQuery([&](const std::string& folder) {
            asked.push_back(folder);
            return folder == platform::ProgramFolder() ? c.free : uint64_t(1) << 40;
        });
        messages.shown.clear();
        // Two full rounds of six passes and one more, the least that holds three probes. In the
        // warning case the same length leaves time for later probes that must not come.
        for (int pass = 0; pass < 13; ++pass)
            app.OnIdle(pass);
        if (c.warns) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].id, quelvarstrings::kLowDisk);
            // One probe asks about three folders. The low one stands last in WatchedFolders, so
            // all three calls are recorded before probing ends.
            EXPECT_EQ(asked.size(), 3u) << "no probe after the warning";
        } else {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(asked.size(), 3u * 3) << "passes 1, 7 and 13 probe";
        }
    }
    // The vectors are compared element by element, so the order of the folders counts too.
    EXPECT_EQ(QuelvarApplication::WatchedFolders(),
              (std::vector<std::string> {platform::DataFolder(), platform::CacheFolder(), platform::ProgramFolder()}));
    app.ExitInstance();
}

// Each help command's page, found ignoring case in the data folder, with its window size.
TEST_F(QuelvarRunning, HelpPagesComeWithTheirWindowSizes)
{
    const std::string folder = platform::DataFolder() + "HTM Files/";
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // a command looks for it. The name is in capitals, and the expected path keeps that spelling.
    std::ofstream(folder + "TOOLS.HTM") << "<html></html>";
    struct Case {
        unsigned command;
        std::string page;
        int width, height;
    };
    // kCmdHelpGetStarted and kCmdHelpGettingStarted are two commands with two pages; only the
    // first has the narrow window of 275 by 370.
    for (const Case& c : {Case {QuelvarApplication::kCmdHelpGetStarted, "get_started.htm", 275, 370},
                          Case {QuelvarApplication::kCmdHelpPricing, "pricing.htm", 600, 450},
                          Case {QuelvarApplication::kCmdHelpTools, "TOOLS.HTM", 600, 450},
                          Case {QuelvarApplication::kCmdHelpGettingStarted, "Getting_Started.htm", 600, 450},
                          Case {QuelvarApplication::kCmdHelpOrdering, "Ordering.htm", 600, 450},
                          Case {QuelvarApplication::kCmdHelpWebsite, "Website.htm", 600, 450}}) {
        // The getting-started page has no menu item.
        if (c.command == QuelvarApplication::kCmdHelpGetStarted)
            app.OnHelpPage(c.command);
        else
            app.GetMainFrame()->RouteCommand(c.command);
        // Holds the latest page only, so it is read straight after its command and before the next
        // round.
        const QuelvarApplication::HelpPage& page = app.LastHelpPage();
        EXPECT_EQ(page.path, folder + c.page) << c.command;
        EXPECT_EQ(page.width, c.width) << c.command;
        EXPECT_EQ(page.height, c.height) << c.command;
    }
    app.ExitInstance();
}

// Multiplying before dividing keeps the integer arithmetic from giving 0. A work area of 1920 by
// 1040 gives 1881 by 1019, and halving the remaining 39 and 21 puts the corner at 19, 10.
TEST_F(QuelvarRunning, PlacesTheMainWindowOn98HundredthsOfTheWorkArea)
{
    platform::WindowPlacement placement;
    app.GetDefaultPlacement(placement, platform::kShowNormal);
    const QRect work = platform::WorkArea();
    const int w = work.width() * 98 / 100;
    const int h = work.height() * 98 / 100;
    EXPECT_EQ(placement.normal, QRect((work.width() - w) / 2, (work.height() - h) / 2, w, h));
    EXPECT_EQ(placement.showCommand, platform::kShowNormal);
    app.ExitInstance();
}

// The contact sheets reach the program: the status pane, the details columns, the disk document.
TEST_F(QuelvarRunning, ServesTheContactSheets)
{
    EXPECT_NE(dynamic_cast<QuelvarBrowseShell*>(&CurrentBrowseShell()), nullptr);
    // Text given to the shell for pane 1 has to come out in the main frame's own status pane,
    // which is read below.
    CurrentBrowseShell().SetStatusText(1, "2 pictures");
    auto* frame = dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->StatusPane()->text(), "2 pictures");
    EXPECT_EQ(frame->StatusPane()->width(), GQXQuelvarAppFrameWindow::kStatusPaneWidth);
    EXPECT_EQ(CurrentBrowseShell().DiskDetailsColumns().size(), 4u) << "Name, Size, Created Date, Comment";
    EXPECT_EQ(CurrentBrowseShell().GetDiskDocument(), static_cast<ContactSheetModel*>(app.GetDiskBrowserDocument()));
    // Without this check, two null pointers would satisfy the comparison above.
    EXPECT_NE(CurrentBrowseShell().GetDiskDocument(), nullptr);
    EXPECT_EQ(CurrentBrowseShell().Settings(), app.Config());
    EXPECT_TRUE(app.IsPromotionActive());
    // The presence of this file ends the promotion, even when it is empty. The answer changes
    // without a restart, so it is not fixed at start-up.
    std::ofstream(platform::DataFolder() + "nvquploader") << "";
    EXPECT_FALSE(app.IsPromotionActive());
    app.ExitInstance();
}

// Pictures from the camera are backed up under today's date, never over an earlier backup.
TEST_F(QuelvarRunning, BacksUpCameraDownloadsUnderTheDateWithoutOverwriting)
{
    // tm counts years from 1900 and months from 0, so month 5 is June and the folder is named
    // 6-4-2001, without leading zeros. Noon keeps a one-hour clock change from moving the date,
    // and -1 lets mktime work out daylight saving.
    std::tm day {};
    day.tm_year = 2001 - 1900;
    day.tm_mon = 5;
    day.tm_mday = 4;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    zvtest::FakeClock clock(std::mktime(&day));
    const std::string folder = platform::DataFolder() + "Camera Downloads/6-4-2001";

    const std::string picture = zvtest::TestHome() + "PIC0001.JPG";
    std::ofstream(picture) << "first";
    // With backup off the call still returns true, since having nothing to copy is not a failure.
    app.Config()->cameraDownloadBackup = 0;
    EXPECT_TRUE(app.BackupCameraDownload(picture));
    EXPECT_FALSE(std::filesystem::exists(folder + "/PIC0001.JPG"));

    app.Config()->cameraDownloadBackup = 1;
    // As the camera browser asks for it.
    for (int i = 0; i < 3; ++i)
        CurrentBrowseShell().BackupCameraDownload(picture);
    // The first clash gets no number and later ones count from 2, so the third backup is "Copy (2)
    // of" and the fourth, made below, "Copy (3) of".
    for (const char* name : {"/PIC0001.JPG", "/Copy of PIC0001.JPG", "/Copy (2) of PIC0001.JPG"})
        EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    // New content under the same name tells the backups apart: the oldest must still read "first"
    // after the fourth is made.
    std::ofstream(picture) << "second";
    EXPECT_TRUE(app.BackupCameraDownload(picture));
    std::ifstream first(folder + "/PIC0001.JPG");
    std::string kept;
    first >> kept;
    EXPECT_EQ(kept, "first");
    EXPECT_TRUE(std::filesystem::exists(folder + "/Copy (3) of PIC0001.JPG"));
    app.ExitInstance();
}

// Command 33574 opens the scanner panel over the machine's sources (none here); Cancel closes it.
TEST_F(QuelvarRunning, TheTwainCommandRunsTheScannerPanel)
{
    zvtest::FakeTwainProvider sources;
    sources.sources.resize(1);
    sources.sources[0].product = "Flatbed";
    QStringList listed;
    // Set up before the command, because the panel is modal and RouteCommand returns only after it
    // closes. By then the lambda has filled listed.
    zvtest::AnswerNextModal<CTWAINPanelDlg>([&listed](CTWAINPanelDlg* panel) {
        for (int i = 0; i < panel->SourceBox()->count(); ++i)
            listed << panel->SourceBox()->itemText(i);
        panel->CancelButton()->click();
    });
    app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdTwainAcquire);
    // The prompt entry comes before the sources, so one source gives two entries.
    EXPECT_EQ(listed, (QStringList {"<Select a source>", "Flatbed"}));
    app.ExitInstance();
}
