// The camera tree: connecting with a Retry/Cancel box, the folders it lists,
// the folder it reports after a click or key, and drags of a folder's pictures.
#include "browsefixtures.h"
#include "camerawindowtesting.h"
#include "ccameradatasource.h"
#include "gqxcameradocfile.h"
#include "gqxcameratreedoc.h"
#include "gqxcamview.h"

#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace cameratest;

namespace {

// Offers a disconnected fake camera with two picture folders to a new tree. The document's
// receiver fills reported with the folders the tree hands on, and the drag hook fills dragged with
// one list of file names per drag, so a test acts on the tree and then compares the two lists.
struct CamViewTest : CameraWindowTest {
    GQXCameraTreeDoc document;
    std::unique_ptr<GQXCamView> tree;
    std::vector<std::string> reported;
    std::vector<std::vector<std::string>> dragged;

    void SetUp() override
    {
        CameraWindowTest::SetUp();
        // Starts disconnected, so that the lock call and its Retry box are reached through the
        // tree's own request.
        control->connected = false;
        control->folders = true;
        // 101ABC is listed before 100ABC on purpose: a tree that showed the folders as they come
        // would fail the check for name order.
        control->subfolders = {{"", {"DCIM"}}, {"DCIM", {"101ABC", "100ABC"}}};
        // substr(5) cuts off DCIM and the backslash, so DCIM\100ABC holds 100ABC_0.JPG and
        // 100ABC_1.JPG and a name tells which folder it came from.
        for (const char* folder : {"DCIM\\100ABC", "DCIM\\101ABC"})
            for (int i = 0; i < 2; ++i)
                control->folderPictures[folder].push_back(
                    FakeCameraControl::WithInfo(std::string(folder).substr(5) + "_" + std::to_string(i) + ".JPG", 1));
        document.SetFolderReceiver([this](const std::string& folder) { reported.push_back(folder); });
        tree = std::make_unique<GQXCamView>(&document);
        tree->resize(240, 300);
        tree->show();
        // Stands in for the drag loop, which would otherwise wait for a real pointer. The hook
        // owns data, which is destroyed when it returns, so the names are copied out first; Copy
        // is answered as if a target had taken the pictures.
        CameraDragLoop() = [this](QWidget*, std::unique_ptr<QMimeData> data) {
            std::vector<std::string> names;
            for (GQXCameraDocFile* item : static_cast<CCameraDataSource&>(*data).Items()) {
                GQString n;
                item->GetFileName(n);
                names.push_back(n.CStr());
            }
            dragged.push_back(names);
            return Qt::CopyAction;
        };
    }
    // The hook holds this fixture's address and is reached through a free function, so it is
    // cleared before the fixture goes; a later drag would call into a destroyed object.
    void TearDown() override { CameraDragLoop() = nullptr; }
    // Work done in one pass can queue more for the next, so several passes are run before a test
    // looks at the result.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QPoint Centre(QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); }
    void Drag(QTreeWidgetItem* item)
    {
        QPoint at = Centre(item);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        // The move is built by hand so that it carries the held left button, and goes 12 pixels,
        // past Qt's usual start distance of 10.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(12, 0)), tree->viewport()->mapToGlobal(QPointF(at + QPoint(12, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at + QPoint(12, 0));
        Settle();
    }
};

} // namespace

TEST_F(CamViewTest, ConnectsAfterARetryAndReportsTheFirstFolderOfTheFirstFolder)
{
    // One scripted 10 fails the first lock. With the script used up the retry succeeds, which
    // gives the two lock calls and the single box checked below.
    control->script[GQXCameraCtrl::kLockDevice] = {Value::Short(10)};
    messages.Answer(platform::MessageAnswer::Retry);
    tree->RequestFolder("");
    EXPECT_TRUE(reported.empty()) << "the work waits for the current event";
    Settle();
    ASSERT_EQ(MessageIds(), std::vector<unsigned> {1740});
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::RetryCancel);
    EXPECT_EQ(control->Count(GQXCameraCtrl::kLockDevice), 2);
    EXPECT_EQ(tree->RootItem()->text(0), "STUDIO 1");
    EXPECT_EQ(reported, std::vector<std::string> {"DCIM\\100ABC"});
    EXPECT_TRUE(shell.IsCameraConnected());
    ASSERT_EQ(tree->RootItem()->childCount(), 1);
    QTreeWidgetItem* dcim = tree->RootItem()->child(0);
    ASSERT_EQ(dcim->childCount(), 2);
    EXPECT_EQ(dcim->child(0)->text(0), "100ABC") << "folders in name order";
    EXPECT_EQ(tree->GetItemFolderPath(dcim->child(1)), "DCIM\\101ABC");
    EXPECT_EQ(tree->FindFolderItem("DCIM\\101ABC"), dcim->child(1));
    tree->grab().save(QString(ZV_SCREENSHOT_DIR) + "/camera-tree.png");
}

TEST_F(CamViewTest, CancelKeepsTheEmptyRootAndALaterClickTriesAgain)
{
    // Unlike a scripted answer this result stays in force until it is set to 0 below.
    control->lockResult = 10;
    messages.Answer(platform::MessageAnswer::Cancel);
    tree->RequestFolder("");
    Settle();
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {1740});
    EXPECT_EQ(tree->RootItem()->text(0), "");
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(shell.IsCameraConnected());

    control->lockResult = 0;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Centre(tree->RootItem()));
    Settle();
    EXPECT_EQ(tree->RootItem()->text(0), "STUDIO 1");
    EXPECT_EQ(reported, std::vector<std::string> {"DCIM\\100ABC"});

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Centre(tree->RootItem()));
    Settle();
    EXPECT_EQ(reported.back(), "") << "the root of a connected camera is the empty folder";
    // One lock for the cancelled try and one for the first click; the click on the connected root
    // adds none.
    EXPECT_EQ(control->Count(GQXCameraCtrl::kLockDevice), 2);
}

TEST_F(CamViewTest, ACameraWithoutFoldersReportsItsRoot)
{
    control->folders = false;
    tree->RequestFolder("");
    Settle();
    EXPECT_EQ(reported, std::vector<std::string> {""});
    EXPECT_EQ(tree->RootItem()->childCount(), 0);
    EXPECT_EQ(tree->currentItem(), tree->RootItem());
}

TEST_F(CamViewTest, ArrowKeysReportTheNewFolderOnRelease)
{
    tree->RequestFolder("");
    Settle();
    // Connecting has already reported DCIM\100ABC; without this the check before the key's release
    // would find that entry.
    reported.clear();
    tree->setFocus();
    QTest::keyPress(tree.get(), Qt::Key_Down);
    Settle();
    EXPECT_TRUE(reported.empty()) << "nothing before the key is released";
    QTest::keyRelease(tree.get(), Qt::Key_Down);
    Settle();
    EXPECT_EQ(reported, std::vector<std::string> {"DCIM\\101ABC"});
    QTest::keyClick(tree.get(), Qt::Key_Up);
    Settle();
    EXPECT_EQ(reported.back(), "DCIM\\100ABC");
}

TEST_F(CamViewTest, ADragCarriesThePicturesOfItsFolder)
{
    tree->RequestFolder("");
    Settle();
    Drag(tree->RootItem()->child(0)->child(1));
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], (std::vector<std::string> {"101ABC_0.JPG", "101ABC_1.JPG"}));
    EXPECT_EQ(control->current, "DCIM\\100ABC") << "the folder the sheet shows is current again";

    // With both picture lists empty the root has nothing to give, so no second drag starts and
    // 41487 is shown.
    control->folderPictures.clear();
    control->pictures.clear();
    Drag(tree->RootItem());
    EXPECT_EQ(dragged.size(), 1u);
    EXPECT_EQ(MessageIds(), std::vector<unsigned> {41487});
}
