#include "gqxbmpimagedocfile.h"
#include "gqxcontactsheet.h"
#include "gqxdiskfile.h"
#include "gqxmemoryimage.h"
#include "gqxquelvardiskbrowseframe.h"
#include "gqxquelvardiskcontactsheetdocument.h"
#include "gqxviewcontainer.h"
#include "quelvartestapp.h"
#include "mainframe.h"
#include "registry.h"
#include "testhome.h"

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

// Quelvar started with "Last Folder" naming a folder of two pictures.
struct DiskBrowser : QuelvarStarted {
    std::string folder = zvtest::TestHome() + "Pictures";

    void Prepare() override
    {
        QDir().mkpath(QString::fromStdString(folder));
        WritePicture(folder + "/a.bmp");
        WritePicture(folder + "/b.bmp");
        platform::registry::SetString(platform::registry::Hive::CurrentUser, "Software\\Zentova\\Quelvar",
                                      "Last Folder", folder);
    }
    int Items() { return app.GetDiskBrowserDocument()->ItemCount(); }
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
