// The camera browser as the frame shows it: the tree connects, its first
// folder opens in the sheet, and pictures dragged out of the sheet are
// written only where they are dropped.
#include "browsefixtures.h"
#include "camerawindowtesting.h"
#include "ccameradatasource.h"
#include "gqxcamerabrowser.h"
#include "gqxcamview.h"
#include "gqxdisktreedoc.h"
#include "gqxdriveview.h"
#include "gqxquelvarcameracontactsheet.h"
#include "gqxquelvarcameracontactsheetdocument.h"
#include "gqxquelvardiskcontactsheet.h"
#include "gqxquelvardiskcontactsheetdocument.h"

#include "browse/model/cameradropplace.h"
#include "framework/app/gqmidleeventhandler.h"
#include "framework/tests/displaytesting.h"
#include "platform/files/folders.h"
#include "platform/shell/filedragdata.h"
#include "platform/testing/dropat.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <filesystem>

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

namespace {

// Every file below folder, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

} // namespace

// Pictures dragged out of the camera sheet and released over a folder of the
// disk tree land in that folder under the next picture names ("Name Setting"
// 1); released over the disk sheet, in the folder it shows, which it then
// shows them in. They pass through a staging folder that keeps nothing.
TEST_F(CameraBrowserTest, PicturesDroppedOnTheDiskTreeAndSheetLandInTheirFolders)
{
    const std::string desktop = zvtest::TestHome() + "Desktop/";
    const std::string holiday = desktop + "Holiday/", shown = desktop + "Shown/";
    platform::MakeFolders(holiday);
    platform::MakeFolders(shown);
    zvtest::WriteFile(holiday + "PIC00007.JPG", "seven");
    shell.settings.SetNameSetting(1);
    browser->move(0, 0);

    QWidget disk;
    auto* layout = new QHBoxLayout(&disk);
    GQXDiskTreeDoc treeDocument;
    auto* tree = new GQXDriveView(&treeDocument);
    layout->addWidget(tree);
    auto* document = new GQXQuelvarDiskContactSheetDocument;
    auto* sheet = new GQXQuelvarDiskContactSheet;
    layout->addWidget(sheet, 2);
    document->AddView(sheet);
    ASSERT_TRUE(document->OnNewDocument());
    sheet->OnInitialUpdate();
    disk.setGeometry(0, 480, 760, 360);
    disk.show();
    QApplication::processEvents();
    document->Open(shown.c_str(), false);

    std::vector<QPoint> way; // the pointer's way from the sheet; released at its end
    CameraDragLoop() = [&](QWidget*, std::unique_ptr<QMimeData> data) {
        platform::OwnDrag own(data.get());
        return zvtest::DragAlong(data.get(), way);
    };
    const QPoint start = browser->Sheet()->viewport()->mapToGlobal(browser->Sheet()->GetCellRect(1).center());
    DriveTreeItem* target = nullptr;
    for (int i = 0; i < tree->RootItem()->childCount(); ++i)
        if (tree->RootItem()->child(i)->text(0) == "Holiday")
            target = static_cast<DriveTreeItem*>(tree->RootItem()->child(i));
    ASSERT_TRUE(target);
    const QPoint onTree = tree->viewport()->mapToGlobal(tree->visualItemRect(target).center());
    const QPoint onSheet = sheet->viewport()->mapToGlobal(sheet->viewport()->rect().center());
    way = {start, onSheet, onTree};
    DragTwoTo(nullptr);
    EXPECT_EQ(zvtest::FilesIn(holiday), (std::vector<std::string> {"PIC00007.JPG", "PIC00008.JPG", "PIC00009.JPG"}));
    EXPECT_EQ(zvtest::ReadFile(holiday + "PIC00008.JPG"), control->folderPictures["DCIM\\100ABC"][0].bytes);
    EXPECT_EQ(zvtest::ReadFile(holiday + "PIC00009.JPG"), control->folderPictures["DCIM\\100ABC"][1].bytes);

    way = {start, onTree, onSheet};
    DragTwoTo(nullptr);
    EXPECT_EQ(zvtest::FilesIn(shown), (std::vector<std::string> {"DSC0000.JPG", "DSC0001.JPG"}));
    EXPECT_EQ(document->ItemCount(), 2) << "the sheet shows what came in";
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 4) << "each picture read once, at its drop";
    EXPECT_TRUE(FilesBelow(platform::CacheFolder() + "Camera Drops").empty());
    EXPECT_TRUE(messages.shown.empty());

    // Over the tree and the sheet and back, released over the camera browser
    // itself (no place for pictures): nothing is read on the way or at the end.
    way = {start, onTree, onSheet, start};
    DragTwoTo(nullptr);
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 4);

    for (int i = 0; i < 200 && !sheet->PendingItems().empty(); ++i) {
        GQMIdleEventHandler::DispatchIdle();
        document->OnIdle();
    }
    disk.grab().save(QString(ZV_SCREENSHOT_DIR) + "/camera-drop-disk.png");
}
