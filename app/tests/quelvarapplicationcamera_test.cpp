// The camera in the program: the control made for the chosen camera type at
// start-up, and Browse Camera showing the simulated camera's pictures through
// the real camera control library.
#include "gqxquelvarcamerabrowseframe.h"
#include "gqxquelvardiskbrowseframe.h"
#include "quelvartestapp.h"

#include "app/ordersheet/gqxquelvarordercontactsheet.h"
#include "app/scan/ctwainpaneldlg.h"
#include "browse/camera/ccameradatasource.h"
#include "browse/camera/gqxcamerabrowser.h"
#include "browse/camera/gqxcameractrl.h"
#include "browse/camera/gqxcamview.h"
#include "browse/camera/gqxquelvarcameracontactsheet.h"
#include "browse/camera/gqxquelvarcameracontactsheetdocument.h"
#include "browse/disk/sheetcommands.h"
#include "browse/grid/gqxcontactsheet.h"
#include "platform/control/loader.h"
#include "platform/docview/mainframe.h"
#include "platform/shell/filedragdata.h"
#include "platform/system/registry.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/dropat.h"
#include "platform/testing/faketwainsource.h"
#include "platform/testing/samplecamera.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>

namespace reg = platform::registry;

namespace {

constexpr char kQuelvarKey[] = "Software\\Zentova\\Quelvar";

// Runs events and idle passes until done says so or seconds pass; whether it did.
bool RunUntil(QuelvarApplication& app, const std::function<bool()>& done, double seconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        app.RunIdlePass();
    }
    return done();
}

// Quelvar started with camera type type and the camera control library
// registered over a simulated card of three pictures in DCIM/100ABC.
struct CameraProgram : QuelvarStarted {
    int type = 1;
    zvtest::ScriptedMessages messages;
    std::vector<zvtest::SampleFile> card {{"DCIM/100ABC/A.JPG", zvtest::SampleJpeg(320, 240, 1)},
                                          {"DCIM/100ABC/B.JPG", zvtest::SampleJpeg(240, 320, 2)},
                                          {"DCIM/100ABC/C.JPG", zvtest::SampleJpeg(320, 200, 3)}};

    void Prepare() override
    {
        std::string folder = zvtest::MakeCameraFolder("card", card, "type = KD90\nid = STUDIO 1\n");
        ASSERT_TRUE(reg::SetString(reg::Hive::CurrentUser, "Software\\Zentova\\Lensmate", "Camera Folder", folder));
        platform::control::HResult registered = 0;
        ASSERT_EQ(platform::control::CallRegistrationEntry(LENSMATE_LIBRARY, "DllRegisterServer", registered), 0u);
        ASSERT_TRUE(reg::SetDword(reg::Hive::CurrentUser, kQuelvarKey, "Installed Camera OCX", type));
        ASSERT_TRUE(reg::SetDword(reg::Hive::CurrentUser, kQuelvarKey, "Baud Rate", 1)); // no speed search
    }
    std::vector<unsigned> Shown()
    {
        std::vector<unsigned> ids;
        for (const auto& request : messages.shown)
            ids.push_back(request.id);
        messages.shown.clear();
        return ids;
    }
    int Pictures() { return app.GetCameraBrowserDocument() ? app.GetCameraBrowserDocument()->ItemCount() : -1; }
    // The picture files in the order working folder.
    std::vector<std::string> OrderPictures()
    {
        std::vector<std::string> pictures;
        for (const std::string& name : zvtest::FilesIn(app.Config()->orderFolder.CStr()))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".JPG")
                pictures.push_back(name);
        return pictures;
    }
    // Browse Camera in a main window of a user's size, until the card's pictures show.
    GQXQuelvarCameraBrowseFrame* BrowseCamera()
    {
        platform::MainFrame* main = app.GetMainFrame();
        main->resize(1000, 760);
        QApplication::processEvents(); // the disk browser on its first folder
        main->RouteCommand(QuelvarApplication::kCmdCameraBrowser);
        EXPECT_TRUE(RunUntil(app, [&] { return Pictures() == int(card.size()); })) << Pictures();
        return app.CameraBrowseFrame();
    }
};

} // namespace

// Types 1, 2 and 5 name controls; only this system's (1) is installed here,
// the others give 1198 once and no control; any other type makes none, quietly.
TEST_F(CameraProgram, MakesTheControlOfTheChosenCameraTypeOr1198)
{
    EXPECT_NE(app.GetCameraProxy(), nullptr) << "made at start-up for type 1";
    EXPECT_TRUE(Shown().empty());
    struct Case {
        int type;
        bool made;
        std::vector<unsigned> messages;
    };
    for (const Case& c : {Case {0, false, {}}, Case {1, true, {}}, Case {2, false, {1198}}, Case {3, false, {}},
                          Case {4, false, {}}, Case {5, false, {1198}}, Case {6, false, {}}}) {
        app.Config()->SetInstalledCameraOcx(c.type);
        EXPECT_EQ(app.CreateCameraControl(), c.made || c.messages.empty()) << c.type;
        EXPECT_EQ(app.GetCameraProxy() != nullptr, c.made) << c.type;
        EXPECT_EQ(Shown(), c.messages) << c.type;
    }
}

// Browse Camera brings up the camera browser in place of the disk browser:
// the tree connects and the sheet shows the card's pictures; Refresh resets
// the camera and shows them again; Browse Disk brings the disk browser back.
TEST_F(CameraProgram, BrowseCameraShowsTheCardsPicturesAndRefreshReadsThemAgain)
{
    platform::MainFrame* main = app.GetMainFrame();
    GQXQuelvarCameraBrowseFrame* frame = BrowseCamera();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(main->MdiArea()->subWindowList().contains(frame));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(app.DiskBrowseFrame()->isVisible());
    EXPECT_EQ(frame->TreeView(), frame->Browser()->Tree());
    ASSERT_EQ(Pictures(), 3);
    EXPECT_EQ(frame->geometry(), main->MdiArea()->viewport()->rect()) << "it fills the browser area, as the disk browser does";
    EXPECT_TRUE(app.GetCameraProxy()->IsDeviceEnabled());
    EXPECT_TRUE(Shown().empty());
    RunUntil(app, [] { return false; }, 1); // thumbnails, one an idle pass
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    EXPECT_TRUE(main->grab().save(QString(ZV_SCREENSHOT_DIR) + "/quelvar-camerabrowser.png", "PNG"));

    main->RouteCommand(QuelvarApplication::kCmdRefresh);
    EXPECT_TRUE(RunUntil(app, [&] { return Pictures() == 3; })) << Pictures();
    EXPECT_TRUE(Shown().empty());

    main->RouteCommand(QuelvarApplication::kCmdDiskBrowser);
    EXPECT_TRUE(app.DiskBrowseFrame()->isVisible());
    EXPECT_FALSE(frame->isVisible());
    main->RouteCommand(QuelvarApplication::kCmdCameraBrowser);
    EXPECT_EQ(app.CameraBrowseFrame(), frame) << "one camera browser";
    EXPECT_TRUE(frame->isVisible());
}

namespace {

// A card whose fourth picture is too small for an order.
struct CameraWithASmallPicture : CameraProgram {
    CameraWithASmallPicture() { card.push_back({"DCIM/100ABC/D.JPG", zvtest::SampleJpeg(100, 80, 4)}); }
};

} // namespace

// Pictures dragged out of the camera sheet and released over the order sheet
// are written once, straight into the order working folder under the order's
// picture names, and join the order there; the one the order refuses (too
// small) gives 200 and leaves no file behind.
TEST_F(CameraWithASmallPicture, PicturesDraggedIntoTheOrderJoinItWhereTheyWereWritten)
{
    GQXQuelvarCameraBrowseFrame* frame = BrowseCamera();
    ASSERT_NE(frame, nullptr);
    auto* order = dynamic_cast<GQXQuelvarOrderContactSheet*>(app.GetOrderSheet());
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->ItemCount(), 0);
    GQXQuelvarCameraContactSheet* sheet = frame->Browser()->Sheet();
    // The way down: out of the sheet, over the empty browser area, into the order.
    QMdiArea* area = app.GetMainFrame()->MdiArea();
    const std::vector<QPoint> way {sheet->viewport()->mapToGlobal(sheet->GetCellRect(0).center()),
                                   area->viewport()->mapToGlobal(area->viewport()->rect().bottomRight() - QPoint(20, 20)),
                                   order->viewport()->mapToGlobal(order->viewport()->rect().center())};
    CameraDragLoop() = [&](QWidget*, std::unique_ptr<QMimeData> data) {
        platform::OwnDrag own(data.get()); // as the program's drag loop holds it
        return zvtest::DragAlong(data.get(), way);
    };
    GQXQuelvarCameraContactSheetDocument* pictures = frame->Browser()->SheetDocument();
    for (int i = 0; i < pictures->ItemCount(); ++i)
        pictures->AddToSelection(pictures->GetItem(i));
    const QPoint at = sheet->GetCellRect(0).center();
    QTest::mousePress(sheet->viewport(), Qt::LeftButton, {}, at);
    sheet->StopAutoScroll(); // the pointer leaves the sheet with the button held
    QTest::mouseRelease(sheet->viewport(), Qt::LeftButton, {}, at);

    EXPECT_EQ(Shown(), std::vector<unsigned> {200});
    EXPECT_EQ(OrderPictures(), (std::vector<std::string> {"PIC01.JPG", "PIC02.JPG", "PIC03.JPG"}));
    EXPECT_EQ(order->ItemCount(), 3);
    RunUntil(app, [] { return false; }, 1); // thumbnails, one an idle pass
    EXPECT_TRUE(app.GetMainFrame()->grab().save(QString(ZV_SCREENSHOT_DIR) + "/quelvar-camera-to-order.png", "PNG"));
}

// Add to Order on the camera sheet downloads the chosen pictures into the
// order working folder under the order's next picture names.
TEST_F(CameraProgram, AddToOrderOnTheCameraSheetDownloadsIntoTheOrder)
{
    GQXQuelvarCameraBrowseFrame* frame = BrowseCamera();
    ASSERT_NE(frame, nullptr);
    GQXQuelvarCameraContactSheetDocument* pictures = frame->Browser()->SheetDocument();
    pictures->AddToSelection(pictures->GetItem(0));
    pictures->AddToSelection(pictures->GetItem(2));
    frame->Browser()->Sheet()->RouteCommand(browse::kCmdAddToOrder);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(app.GetOrderSheet()->ItemCount(), 2);
    EXPECT_EQ(OrderPictures(), (std::vector<std::string> {"PIC01.JPG", "PIC02.JPG"}));
}

namespace {

struct NoCamera : CameraProgram {
    NoCamera() { type = 0; }
};

} // namespace

// With no camera chosen, Browse Camera says so and opens the preferences;
// while the type stays 0 (the preferences cancelled) no browser appears.
TEST_F(NoCamera, BrowseCameraWithoutACameraSays41480AndOpensNothing)
{
    EXPECT_EQ(app.GetCameraProxy(), nullptr);
    bool preferences = false;
    zvtest::AnswerNextModal<QDialog>([&](QDialog* dialog) {
        preferences = true;
        dialog->reject();
    });
    app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdCameraBrowser);
    EXPECT_TRUE(preferences);
    EXPECT_EQ(Shown(), std::vector<unsigned> {41480});
    EXPECT_TRUE(app.PreferencesOnCameraPage());
    EXPECT_EQ(app.CameraBrowseFrame(), nullptr);
    EXPECT_TRUE(app.DiskBrowseFrame()->isVisible());
}

namespace {

struct TwainCamera : CameraProgram {
    TwainCamera() { type = 3; }
};

} // namespace

// Camera type 3 is a scanner: Browse Camera runs the scanner panel, and no camera browser appears.
TEST_F(TwainCamera, BrowseCameraRunsTheScannerPanel)
{
    zvtest::FakeTwainProvider sources;
    bool panel = false;
    zvtest::AnswerNextModal<CTWAINPanelDlg>([&](CTWAINPanelDlg* dialog) {
        panel = true;
        dialog->CancelButton()->click();
    });
    app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdCameraBrowser);
    EXPECT_TRUE(panel);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(app.CameraBrowseFrame(), nullptr);
    EXPECT_EQ(app.GetCameraProxy(), nullptr);
    EXPECT_TRUE(app.DiskBrowseFrame()->isVisible());
}
