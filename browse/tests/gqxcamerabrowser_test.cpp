// The camera browser as the frame shows it: the tree connects, its first
// folder opens in the sheet, and pictures dragged out of the sheet are
// written only where they are dropped.
#include "browsefixtures.h"
#include "camerawindowtesting.h"
#include "cameradropplace.h"
#include "ccameradatasource.h"
#include "displaytesting.h"
#include "folders.h"
#include "gqmidleeventhandler.h"
#include "gqxcamerabrowser.h"
#include "gqxcamview.h"
#include "gqxquelvarcameracontactsheet.h"
#include "gqxquelvarcameracontactsheetdocument.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

using namespace cameratest;

namespace {

// A window that takes camera pictures into a folder of its own.
struct DropWindow : QWidget, CameraDropPlace {
    std::string folder;
    std::string CameraDropFolder() override { return folder; }
};

struct CameraBrowserTest : CameraWindowTest {
    std::unique_ptr<GQXCameraBrowser> browser;
    QWidget* dropOn = nullptr;

    void SetUp() override
    {
        CameraWindowTest::SetUp();
        control->connected = false;
        control->folders = true;
        control->subfolders = {{"", {"DCIM"}}, {"DCIM", {"100ABC"}}};
        for (int i = 0; i < 7; ++i) {
            auto p = FakeCameraControl::WithInfo("DSC000" + std::to_string(i) + ".JPG", 1000000000 + 3600 * i);
            p.bytes = ExifJpeg(320, 240, i * 30);
            p.thumbnail = PlainJpeg(96, 72, i * 30);
            control->folderPictures["DCIM\\100ABC"].push_back(p);
        }
        CameraDragLoop() = [this](QWidget*, std::unique_ptr<QMimeData> data) {
            CQuelvarCameraDataSource::WidgetUnderPointer() = [this] { return dropOn; };
            return data->urls().isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
        };
        browser = std::make_unique<GQXCameraBrowser>();
        browser->resize(760, 420);
        browser->show();
        browser->Start();
        for (int i = 0; i < 300; ++i) {
            QApplication::processEvents();
            GQMIdleEventHandler::DispatchIdle();
            browser->SheetDocument()->OnIdle();
        }
        browser->Sheet()->viewport()->repaint();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        browser.reset();
        CameraDragLoop() = nullptr;
        CQuelvarCameraDataSource::WidgetUnderPointer() = [] { return static_cast<QWidget*>(nullptr); };
    }
    // A drag of the first two pictures out of the sheet, dropped on target.
    void DragTwoTo(QWidget* target)
    {
        auto* document = browser->SheetDocument();
        document->SelectNone();
        document->AddToSelection(document->GetItem(0));
        document->AddToSelection(document->GetItem(1));
        dropOn = target;
        GQXQuelvarCameraContactSheet* sheet = browser->Sheet();
        QTest::mousePress(sheet->viewport(), Qt::LeftButton, {}, sheet->GetCellRect(1).center());
        sheet->StopAutoScroll();
        QTest::mouseRelease(sheet->viewport(), Qt::LeftButton, {}, sheet->GetCellRect(1).center());
    }
};

} // namespace

TEST_F(CameraBrowserTest, TheTreesFirstFolderOpensInTheSheet)
{
    EXPECT_EQ(browser->Tree()->RootItem()->text(0), "STUDIO 1");
    EXPECT_EQ(browser->SheetDocument()->ItemCount(), 7);
    EXPECT_EQ(browser->SheetDocument()->FolderPath().CStr(), std::string("DCIM\\100ABC"));
    for (GQXDocumentFile* item : browser->SheetDocument()->AllItems())
        EXPECT_NE(item->GetLoadedImage(), nullptr);
    browser->grab().save(QString(ZV_SCREENSHOT_DIR) + "/camera-browser.png");
}

TEST_F(CameraBrowserTest, ADragIsWrittenOnlyWhereItIsDropped)
{
    DropWindow order, tree, plain;
    order.folder = zvtest::TestHome() + "order/";
    platform::MakeFolders(order.folder);
    DragTwoTo(&order);
    EXPECT_EQ(zvtest::FilesIn(order.folder), (std::vector<std::string> {"DSC0000.JPG", "DSC0001.JPG"}));

    tree.folder = MakeCameraStagingFolder();
    DragTwoTo(&tree);
    EXPECT_EQ(zvtest::FilesIn(tree.folder), (std::vector<std::string> {"DSC0000.JPG", "DSC0001.JPG"}));
    EXPECT_EQ(tree.folder.rfind(platform::CacheFolder(), 0), 0u);

    int downloads = control->Count(GQXCameraCtrl::kGetNativePhoto);
    DragTwoTo(&plain);
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), downloads) << "elsewhere nothing is read or written";
    EXPECT_TRUE(messages.shown.empty());
}
