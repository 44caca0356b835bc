// The camera browser's sheet, document and table, driven through their
// widgets over a recording camera control.
#include "browsefixtures.h"
#include "camerasheetcommands.h"
#include "camerawindowtesting.h"
#include "gqxcameradocfile.h"
#include "gqxquelvarcameracontactsheet.h"
#include "gqxquelvarcameracontactsheetdocument.h"
#include "gqxquelvarcameracontactsheettable.h"

#include "framework/app/gqmidleeventhandler.h"
#include "framework/tests/displaytesting.h"
#include "framework/text/gqpathstring.h"
#include "platform/files/folders.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/scriptedpopupmenus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdio>

using namespace cameratest;

namespace {

// Stands in for the order sheet and keeps apart the names it accepted and the names it turned
// away. It also hands out target paths in its own folder, which SetUp creates before a test can
// download into it.
struct FakeOrder : BrowseOrderSheet {
    std::string folder = zvtest::TestHome() + "order/";
    int count = 0;
    std::vector<std::string> added, refused;
    int refreshes = 0;
    int ItemCount() const override { return count; }
    bool AddPicture(const GQString& path, bool copy) override
    {
        std::string name = GQPathString(path).GetFileName();
        // A download that failed leaves nothing to read at path, so its name lands in refused. A
        // request to copy is refused as well, so the tests would notice if the camera sheet asked
        // for one.
        if (copy || zvtest::ReadFile(path.CStr()).empty()) {
            refused.push_back(name);
            return false;
        }
        added.push_back(name);
        return true;
    }
    void Refresh() override { ++refreshes; }
    // Counts up from 1 to the first free number and keeps the extension of name, so DSC0002.JPG
    // can become PIC02.JPG. The name must contain a dot: without one, rfind gives npos and substr
    // throws.
    std::string MakePictureName(const std::string& name) override
    {
        for (int n = 1;; ++n) {
            char made[16];
            std::snprintf(made, sizeof made, "PIC%02d", n);
            std::string path = folder + made + name.substr(name.rfind('.'));
            // A path already handed out counts as taken even when no file came to it. Otherwise a
            // later picture could reuse the number of a failed download, and the gap at PIC02.JPG
            // would not show.
            if (std::find(given.begin(), given.end(), path) == given.end() && zvtest::ReadFile(path).empty()) {
                given.push_back(path);
                return path;
            }
        }
    }
    std::vector<std::string> given;
};

// Show fills the three raw pointers. The grid belongs to host as its child widget, so resetting
// host deletes it and grid must not be used afterwards.
struct CameraSheetTest : CameraWindowTest {
    zvtest::ScriptedPopupMenus menus;
    FakeOrder order;
    std::unique_ptr<QWidget> host;
    GQXQuelvarCameraContactSheetDocument* document = nullptr;
    GQXQuelvarCameraContactSheet* grid = nullptr;
    GQXQuelvarCameraContactSheetTable* table = nullptr;

    void SetUp() override
    {
        CameraWindowTest::SetUp();
        shell.order = &order;
        platform::MakeFolders(order.folder);
    }
    void TearDown() override { host.reset(); }

    // Names count from 1 but indexes from 0, so control->pictures[2] is DSC0003.JPG. Call it
    // before Show, which opens the document on what the control holds by then.
    void Pictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "DSC%04d.JPG", i + 1);
            auto p = FakeCameraControl::WithInfo(n, 1000000000 + i);
            p.bytes = ExifJpeg(200, 150, i);
            p.thumbnail = PlainJpeg(80, 60, i);
            control->pictures.push_back(p);
        }
    }
    void Show(int w = 460, int h = 320)
    {
        host = std::make_unique<QWidget>();
        document = new GQXQuelvarCameraContactSheetDocument;
        grid = new GQXQuelvarCameraContactSheet;
        grid->setParent(host.get());
        // The grid is attached before OnNewDocument, and the table is fetched from the document
        // after it. Both views then get their initial update and their size before Open lists the
        // pictures.
        document->AddView(grid);
        EXPECT_TRUE(document->OnNewDocument());
        table = dynamic_cast<GQXQuelvarCameraContactSheetTable*>(document->GetDetailsView());
        for (auto* view : {static_cast<GQXContactSheet*>(grid), static_cast<GQXContactSheet*>(table)}) {
            view->OnInitialUpdate();
            view->setGeometry(0, 0, w, h);
        }
        host->resize(w + 20, h + 20);
        host->show();
        QApplication::processEvents();
        document->Open("", false);
        IdleUntilQuiet();
    }
    void IdleUntilQuiet()
    {
        // Goes on while the grid has pending items or the document has thumbnail requests. The
        // bound of 200 passes ends the loop if a request never completes, so a test then fails on
        // its checks instead of hanging.
        for (int i = 0; i < 200 && (!grid->PendingItems().empty() || !document->ThumbnailRequests().empty()); ++i) {
            GQMIdleEventHandler::DispatchIdle();
            document->OnIdle();
        }
        grid->viewport()->repaint();
        QApplication::processEvents();
    }
    void SelectFirst(int count)
    {
        document->SelectNone();
        for (int i = 0; i < count; ++i)
            document->AddToSelection(document->GetItem(i));
    }
};

} // namespace

TEST_F(CameraSheetTest, ShowsTheCamerasThumbnailsWithSmallThumbnailsFirst)
{
    Pictures(5);
    Show();
    EXPECT_EQ(document->ItemCount(), 5);
    EXPECT_EQ(document->StoredViewMode(), GQXContactSheetDocument::kModeSmall);
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativeThumbnail), 5);
    for (GQXDocumentFile* item : document->AllItems())
        EXPECT_NE(item->GetLoadedImage(), nullptr);
    grid->viewport()->grab().save(QString(ZV_SCREENSHOT_DIR) + "/camera-sheet.png");
    EXPECT_EQ(table->GetColumnIds(), (std::vector<int32_t> {10, 3}));
}

TEST_F(CameraSheetTest, ContextMenusFollowTheSelection)
{
    Pictures(5);
    Show();
    SelectFirst(2);
    auto right = [&](const QPoint& at) { QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at); };
    // Picture 3 lies outside the selection of 0 and 1, so the click replaces both.
    right(grid->GetCellRect(3).center());
    EXPECT_EQ(document->Selection(), std::vector<GQXDocumentFile*> {document->GetItem(3)});
    ASSERT_EQ(menus.shown, std::vector<unsigned> {612});
    EXPECT_EQ(menus.labels[0],
              (std::vector<std::string> {"&Add to Order", "-", "De&lete", "-", "Select &All", "Select &None"}));
    document->AddToSelection(document->GetItem(4));
    // Picture 4 is now one of two selected, and clicking it keeps both; the menu differs from the
    // one for a single picture.
    right(grid->GetCellRect(4).center());
    EXPECT_EQ(menus.shown.back(), 616u);
    EXPECT_EQ(document->GetSelectedCount(), 2);
    right(grid->GetCellRect(0).topLeft() - QPoint(4, 4));
    EXPECT_EQ(menus.shown.back(), 916u) << "empty space keeps the selection";
    EXPECT_EQ(document->GetSelectedCount(), 2);
}

TEST_F(CameraSheetTest, AddToOrderKeepsTheOrderLimit)
{
    Pictures(3);
    Show();
    // 95 in the order and 2 selected make 97, and the message names 1 as the excess, so the limit
    // at work is 96.
    order.count = 95;
    SelectFirst(2);
    grid->RouteCommand(browse::kCmdAddToOrder);
    ASSERT_EQ(MessageIds(), std::vector<unsigned> {34020});
    EXPECT_EQ(messages.shown[0].args, std::vector<std::string> {"1"});
    // The limit is checked for the selection as a whole: not even the one picture that would still
    // fit is downloaded.
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 0);
    EXPECT_TRUE(zvtest::FilesIn(order.folder).empty());
}

TEST_F(CameraSheetTest, AddToOrderDownloadsIntoTheOrderFolder)
{
    Pictures(3);
    Show();
    SelectFirst(3);
    // One answer for each picture in turn; the 10 makes the second download fail.
    control->script[GQXCameraCtrl::kGetNativePhoto] = {Value::Short(0), Value::Short(10), Value::Short(0)};
    grid->RouteCommand(browse::kCmdAddToOrder);
    EXPECT_EQ(zvtest::FilesIn(order.folder), (std::vector<std::string> {"PIC01.JPG", "PIC03.JPG"}));
    EXPECT_EQ(zvtest::ReadFile(order.folder + "PIC03.JPG"), control->pictures[2].bytes);
    EXPECT_EQ(order.added, (std::vector<std::string> {"PIC01.JPG", "PIC03.JPG"}));
    EXPECT_EQ(order.refused, std::vector<std::string> {"PIC02.JPG"}) << "the failed picture still reaches the order";
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {200});
    EXPECT_EQ(order.refreshes, 1);
}

TEST_F(CameraSheetTest, EditingOpensNewPicturesThatSaveToTheDaysDownloadFolder)
{
    Pictures(4);
    Show();
    SelectFirst(3);
    control->script[GQXCameraCtrl::kGetNativePhoto] = {Value::Short(0), Value::Short(10), Value::Short(0)};
    document->RouteCommand(GQXContactSheetDocument::kCmdEditSelected);
    std::string day = shell.GetCameraDownloadFolder();
    ASSERT_EQ(shell.opened.size(), 2u) << "the picture that failed to come opens nothing";
    for (std::size_t i = 0; i < 2; ++i) {
        int picture = i == 0 ? 0 : 2;
        EXPECT_EQ(shell.opened[i].bytes, control->pictures[picture].bytes);
        EXPECT_EQ(shell.opened[i].saveTo, day + control->pictures[picture].name);
        EXPECT_EQ(shell.opened[i].family, 0x10000u);
        EXPECT_EQ(shell.opened[i].readFrom.rfind(platform::CacheFolder(), 0), 0u) << "a private folder";
        // The shell recorded the bytes while the file was there; by now the file must be gone.
        EXPECT_TRUE(zvtest::ReadFile(shell.opened[i].readFrom).empty()) << "no download is left behind";
    }
    EXPECT_TRUE(zvtest::FilesIn(platform::CacheFolder() + "Camera Drops").empty());
}

TEST_F(CameraSheetTest, DraggingWhileDisconnectedTellsTheUser)
{
    Pictures(2);
    Show();
    // The connection goes only after Show has loaded the thumbnails, so the message comes from the
    // press.
    control->connected = false;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(0).center());
    grid->StopAutoScroll();
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {16011});
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 0);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(0).center());
}

TEST_F(CameraSheetTest, AWriteProtectedCardRefusesDelete)
{
    Pictures(2);
    Show();
    SelectFirst(1);
    // The refusal must come before anything changes: one message is shown and both pictures stay
    // listed.
    control->protectedCard = true;
    document->RouteCommand(GQXContactSheetDocument::kCmdDelete);
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {41495});
    EXPECT_EQ(document->ItemCount(), 2);
}
