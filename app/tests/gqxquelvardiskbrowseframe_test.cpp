#include "gqxquelvardiskbrowseframe.h"
#include "gqxviewcontainer.h"
#include "quelvartestapp.h"

#include "browse/disk/gqxquelvardiskcontactsheetdocument.h"
#include "browse/grid/gqxcontactsheet.h"
#include "browse/tree/gqxdriveview.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/settings/gqxbasicconfig.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/docview/mainframe.h"
#include "platform/system/registry.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QSplitter>
#include <QTest>

namespace {

void WritePicture(const std::string& path)
{
    std::unique_ptr<GQXDocumentFile> writer(GQXBMPImageDocFile::CreateGQXBMPImageDocFile());
    GQXDiskFile file {GQPathString(path.c_str())};
    writer->SetFile(&file);
    GQXMemoryImage picture;
    ASSERT_EQ(picture.Create(ModeRGB, 30, 20, nullptr), 0);
    ASSERT_EQ(static_cast<GQXBMPImageDocFile&>(*writer).WriteImage(&picture, nullptr), 0);
}

// Quelvar started with "Last Folder" naming a desktop folder of two
// pictures; beside it a folder of three.
struct DiskBrowser : QuelvarStarted {
    std::string desktop = zvtest::TestHome() + "Desktop";
    std::string folder = desktop + "/Pictures";
    std::string holiday = desktop + "/Holiday";

    void Prepare() override
    {
        QDir().mkpath(QString::fromStdString(folder));
        QDir().mkpath(QString::fromStdString(holiday));
        WritePicture(folder + "/a.bmp");
        WritePicture(folder + "/b.bmp");
        for (const char* name : {"/x.bmp", "/y.bmp", "/z.bmp"})
            WritePicture(holiday + name);
        platform::registry::SetString(platform::registry::Hive::CurrentUser, "Software\\Zentova\\Quelvar",
                                      "Last Folder", folder);
    }
    void SetUp() override
    {
        QuelvarStarted::SetUp();
        QApplication::processEvents(); // the tree reports "Last Folder" once events run
    }
    int Items() { return app.GetDiskBrowserDocument()->ItemCount(); }
    GQXDriveView* Tree() { return app.DiskBrowseFrame()->Tree(); }
    std::string Shown()
    {
        GQString shown;
        app.GetDiskBrowserDocument()->GetFolderPath(shown);
        return shown.CStr();
    }
    // A click on a folder's label in the tree, as the user makes it.
    void Click(const std::string& path)
    {
        DriveTreeItem* item = Tree()->FindItemByPath(path);
        ASSERT_NE(item, nullptr) << path;
        Tree()->scrollToItem(item);
        QPoint point = Tree()->visualItemRect(item).topLeft() + QPoint(12, 6);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, point);
        QApplication::processEvents();
    }
};

} // namespace

// The program starts with the disk browser maximised in the browser pane,
// showing "Last Folder"; the user can neither close nor restore it.
TEST_F(DiskBrowser, OpensMaximisedOnTheLastFolderAndStaysSo)
{
    GQXQuelvarDiskBrowseFrame* frame = app.DiskBrowseFrame();
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(app.GetMainFrame()->MdiArea()->subWindowList().contains(frame));
    EXPECT_TRUE(frame->isMaximized());
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(Items(), 2);
    EXPECT_EQ(frame->Container()->Sheet(), frame->GetActiveView());
    ASSERT_NE(frame->Tree(), nullptr);
    EXPECT_EQ(frame->TreeView(), frame->Tree());
    EXPECT_TRUE(frame->Tree()->isVisible());
    EXPECT_EQ(frame->Tree()->SelectedItem(), frame->Tree()->FindItemByPath(folder));
    EXPECT_TRUE(frame->Container()->Sheet()->isVisible());

    EXPECT_FALSE(frame->close());
    QTest::mouseDClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 4));
    QApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(app.DiskBrowseFrame(), frame);

    // The browser command shows the same frame again.
    app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdDiskBrowser);
    EXPECT_EQ(app.DiskBrowseFrame(), frame);
}

// The same folder chosen again (whatever its case) is not read again unless
// the tree asks for it; Refresh reads it again.
TEST_F(DiskBrowser, ReadsAFolderChosenAgainOnlyWhenAskedTo)
{
    GQXQuelvarDiskBrowseFrame* frame = app.DiskBrowseFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Items(), 2);
    WritePicture(folder + "/c.bmp");
    std::string other = folder;
    for (char& c : other)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    frame->OnTreeFolderChosen(false, other);
    EXPECT_EQ(Items(), 2);
    frame->OnTreeFolderChosen(true, folder);
    EXPECT_EQ(Items(), 3);
    WritePicture(folder + "/d.bmp");
    app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdRefresh);
    EXPECT_EQ(Items(), 4);
}

// A folder clicked in the tree fills the sheet with its pictures and becomes
// "Last Folder"; Refresh rebuilds the tree, keeps its selection and reads the
// folder again, new folders included.
TEST_F(DiskBrowser, AFolderClickedInTheTreeShowsItsPicturesAndRefreshKeepsIt)
{
    GQXQuelvarDiskBrowseFrame* frame = app.DiskBrowseFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Shown(), folder);
    Click(holiday);
    EXPECT_EQ(Shown(), holiday);
    EXPECT_EQ(Items(), 3);
    EXPECT_EQ(std::string(app.Config()->GetLastFolder().CStr()), holiday);

    WritePicture(holiday + "/w.bmp");
    QDir().mkpath(QString::fromStdString(desktop + "/Later"));
    app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdRefresh);
    QApplication::processEvents();
    EXPECT_EQ(Items(), 4);
    EXPECT_EQ(Tree()->SelectedItem(), Tree()->FindItemByPath(holiday));
    EXPECT_NE(Tree()->FindItemByPath(desktop + "/Later"), nullptr);

    for (int pass = 0; pass < 12; ++pass) {
        app.RunIdlePass(); // thumbnails, one a pass
        QApplication::processEvents();
    }
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    QPixmap shot = app.GetMainFrame()->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString(ZV_SCREENSHOT_DIR) + "/quelvar-diskbrowser-tree.png", "PNG"));
}

TEST(GQXQuelvarBrowseFrame, TheTreeTakesItsSavedWidthOrAThird)
{
    struct Case {
        const char* saved;
        int width;
    };
    for (const Case& c : {Case {"*", 200}, Case {"10 20 700 500 250", 250}, Case {"10 20 700 500 50", 100},
                          Case {"1280 1024 60 300", 200}, Case {"nonsense", 200}})
        EXPECT_EQ(GQXQuelvarBrowseFrame::TreeWidth(c.saved, 600), c.width) << c.saved;
    EXPECT_EQ(GQXQuelvarBrowseFrame::TreeWidth("*", 240), 100);
}

// "IndexPos" is written when the frame goes, only when it was ever painted.
TEST_F(DiskBrowser, WritesItsPlacementOnlyWhenItWasPainted)
{
    for (bool painted : {false, true}) {
        app.WriteProfileString("Settings", "IndexPos", "none");
        auto* frame = new GQXQuelvarDiskBrowseFrame;
        frame->resize(300, 200);
        if (painted) {
            frame->show();
            frame->grab();
        }
        EXPECT_EQ(frame->Painted(), painted);
        delete frame;
        EXPECT_EQ(app.GetProfileString("Settings", "IndexPos", "none") != "none", painted);
    }
}
