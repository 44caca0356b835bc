#include "gqxcustomsplitwnd.h"
#include "gqxorderviewcontainer.h"
#include "gqxquelvarappframewindow.h"
#include "gqxquelvardiskbrowseframe.h"
#include "quelvarmdiclientwnd.h"
#include "quelvarordertoolbar.h"
#include "quelvartestapp.h"

#include "framework/app/gqxappframewindow.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "framework/widgets/quelvartoolbar.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/docview/view.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/testhome.h"
#include "platform/ui/windowplacement.h"

#include <gtest/gtest.h>

#include "browse/sheet/gqxcontactsheetdocument.h"
#include "browse/tree/gqxdriveview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QMdiArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QStatusBar>
#include <QSplitterHandle>
#include <QToolBar>

namespace {

using QuelvarMainFrame = QuelvarStarted;

} // namespace

// The button bar, the browsers above the band, the order pane below it.
TEST_F(QuelvarMainFrame, StartsWithButtonBarBrowserBandAndOrderPaneAndSavesAScreenshot)
{
    auto* frame = dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    frame->resize(1000, 760);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    // The program's name, then the active browser's folder.
    EXPECT_TRUE(frame->windowTitle().startsWith("Quelvar")) << frame->windowTitle().toStdString();
    ASSERT_NE(frame->MainToolBar(), nullptr);
    EXPECT_TRUE(frame->MainToolBar()->isVisible());
    for (const auto& button : QuelvarToolBar::kButtons)
        EXPECT_NE(frame->MainToolBar()->Button(button.command), nullptr);
    for (const auto& button : QuelvarOrderToolBar::kButtons)
        EXPECT_NE(frame->OrderContainer()->ToolBar()->Button(button.command), nullptr);
    EXPECT_EQ(frame->OrderContainer()->ToolBar()->Button(33755)->toolTip(), "Send Order");

    GQXCustomSplitWnd* splitter = frame->Splitter();
    EXPECT_EQ(splitter->widget(0), frame->MdiArea());
    EXPECT_EQ(splitter->widget(1), frame->OrderContainer());
    QSplitterHandle* band = splitter->handle(1);
    EXPECT_EQ(band->height(), GQXCustomSplitWnd::kBarHeight);
    const QImage bar = band->grab().toImage();
    EXPECT_EQ(bar.pixel(5, 2), QColor(GQXCustomSplitWnd::kBandColour).rgb());
    EXPECT_EQ(bar.pixel(0, 2), bar.pixel(1, 2)) << "2 pixels left of the band";
    EXPECT_NE(bar.pixel(0, 2), QColor(GQXCustomSplitWnd::kBandColour).rgb());
    // A triangle left of the text: white outline at its top edge.
    const int x0 = bar.width() / 2 - band->fontMetrics().horizontalAdvance(QString::fromUtf8(
                                         platform::LoadResourceString(GQXCustomSplitWnd::kBandString))) / 2;
    EXPECT_EQ(bar.pixel(x0 - 21, 5), qRgb(255, 255, 255));

    QStringList panes;
    for (QLabel* l : frame->statusBar()->findChildren<QLabel*>())
        panes << l->text();
    EXPECT_TRUE(panes.contains("CAP") && panes.contains("NUM") && panes.contains("SCRL")) << panes.join(",").toStdString();
    // The message pane says "Ready" under the prompts: a prompt shown and cleared leaves it there.
    EXPECT_TRUE(panes.contains("Ready")) << panes.join(",").toStdString();
    frame->statusBar()->showMessage("Open an existing picture");
    frame->statusBar()->clearMessage();
    EXPECT_TRUE(frame->statusBar()->findChildren<QLabel*>().front()->isVisibleTo(frame));

    // The browser on a folder of pictures, thumbnails made at idle time.
    const std::string pictures = zvtest::TestHome() + "shown";
    QDir().mkpath(QString::fromStdString(pictures));
    for (int i = 0; i < 3; ++i)
        quelvartest::WriteBitmap(pictures + "/pic" + std::to_string(i) + ".bmp", 60 + 20 * i, 40, i);
    ASSERT_NE(app.DiskBrowseFrame(), nullptr);
    app.DiskBrowseFrame()->Tree()->SelectFolder(pictures.c_str());
    for (int pass = 0; pass < 10; ++pass) {
        app.RunIdlePass(); // enables the commands that have handlers, makes thumbnails
        QApplication::processEvents();
    }
    EXPECT_EQ(frame->StatusPane()->text(), "Folder contains 3 images");
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    QString path = QString(ZV_SCREENSHOT_DIR) + "/quelvar-mainframe.png";
    QPixmap shot = frame->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(path, "PNG"));
    app.ExitInstance();
}

// File > Open shows the picture dialog with the registered types; the chosen
// picture's folder becomes the current folder.
TEST_F(QuelvarMainFrame, FileOpenShowsThePictureDialog)
{
    const std::string folder = zvtest::TestHome() + "pictures";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    quelvartest::WriteBitmap(folder + "/pic.bmp", 30, 20);
    QStringList filters;
    zvtest::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->setDirectory(QString::fromStdString(folder));
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("pic.bmp");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    // With the disk browser active, its sheet takes that id (to edit the selection).
    QApplication::processEvents(); // the main window active, so no window stays current
    app.GetMainFrame()->MdiArea()->setActiveSubWindow(nullptr);
    app.GetMainFrame()->RouteCommand(kCmdFileOpen);
    EXPECT_TRUE(filters.contains("BMP Images (*.bmp)")) << filters.join(";").toStdString();
    EXPECT_TRUE(filters.contains("NVQ Images (*.nvq)"));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.back().startsWith("All application files ("));
    EXPECT_EQ(app.GetCurrentFolder(), folder);
    app.ExitInstance();
}

// "SplitInfo" from a screen at most this large gives the top pane its height;
// anything else, five sixths of the height.
TEST_F(QuelvarMainFrame, TheTopPaneTakesItsSavedHeightOrFiveSixths)
{
    auto* frame = dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 700);
    QApplication::processEvents();
    const QSize screen = platform::ScreenSize();
    const std::string here = std::to_string(screen.width()) + " " + std::to_string(screen.height());
    const int client = frame->Splitter()->height();
    struct Case {
        std::string saved;
        int top;
    };
    for (const Case& c : {Case {"*", client - client / 6}, Case {"garbage", client - client / 6},
                          Case {"99999 99999 60 300", client - client / 6}, Case {here + " 60 300", 300},
                          Case {here + " 60 20", std::max(GQXQuelvarAppFrameWindow::kMinTopPane,
                                                          frame->MdiArea()->minimumSizeHint().height())}}) {
        app.WriteProfileString("Settings", "SplitInfo", c.saved);
        frame->ApplySplitLayout();
        EXPECT_EQ(frame->Splitter()->sizes().value(0), c.top) << c.saved;
    }
    frame->Splitter()->setSizes({333, client - 333 - GQXCustomSplitWnd::kBarHeight});
    QApplication::processEvents();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(app.GetProfileString("Settings", "SplitInfo", ""), here + " 60 333");
}

namespace {

// An order sheet that records the commands it gets.
struct RecordingOrderSheet : platform::View {
    std::vector<unsigned> got;
    RecordingOrderSheet()
    {
        for (unsigned id : {33755u, 603u, 33770u})
            OnCommand(id, [this, id] { got.push_back(id); });
    }
};

} // namespace

// Commands nothing else takes reach the order sheet, from a menu item or its
// button alike; the details look never does.
TEST_F(QuelvarMainFrame, CommandsNothingElseTakesReachTheOrderSheet)
{
    auto* frame = dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    auto* sheet = new RecordingOrderSheet;
    app.SetOrderView(sheet, nullptr);
    EXPECT_EQ(frame->OrderContainer()->OrderSheet(), sheet);
    EXPECT_EQ(sheet->parentWidget(), frame->OrderContainer());

    QAction* send = frame->CreateCommandAction(33755, frame);
    send->trigger();
    frame->CreateCommandAction(603, frame)->trigger();
    frame->OrderContainer()->ToolBar()->Button(33770)->click();
    EXPECT_EQ(sheet->got, (std::vector<unsigned> {33755, 33770}));

    // The View Toolbar command toggles only a bar of the standard id: the button bar stays.
    frame->RouteCommand(GQXQuelvarAppFrameWindow::kCmdViewToolbar);
    EXPECT_TRUE(frame->MainToolBar()->isVisible());
    app.SetOrderView(nullptr, nullptr);
    app.ExitInstance();
}

// Files dropped on the empty browser area open; only those of the program's
// own temporary folder are removed after they opened; folders are ignored.
TEST(QuelvarDrops, OpenFilesAndRemoveOnlyOurOwnTemporaryOnes)
{
    int argc = 1;
    char name[] = "drops";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    const std::string home = zvtest::TestHome();
    const std::string ours = home + "cache/";
    const std::string shared = home + "tmp/";
    for (const std::string& folder : {ours, shared, home + "tmp/folder/"})
        QDir().mkpath(QString::fromStdString(folder));
    auto write = [](const std::string& path) { std::ofstream(path) << "picture"; };
    write(ours + "dragged.bmp");
    write(ours + "broken.bmp");
    write(shared + "kept.bmp");

    QMdiArea area;
    area.resize(400, 300);
    area.show();
    std::vector<std::string> opened;
    new QuelvarMDIClientWnd(&area, ours, [&](const std::string& path) {
        opened.push_back(path);
        return path.find("broken") == std::string::npos;
    });
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : {ours + "dragged.bmp", ours + "broken.bmp", shared + "kept.bmp", home + "tmp/folder"})
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    EXPECT_EQ(opened, (std::vector<std::string> {ours + "dragged.bmp", ours + "broken.bmp", shared + "kept.bmp"}));
    EXPECT_FALSE(std::filesystem::exists(ours + "dragged.bmp")) << "opened from our temporary folder";
    EXPECT_TRUE(std::filesystem::exists(ours + "broken.bmp")) << "not opened";
    EXPECT_TRUE(std::filesystem::exists(shared + "kept.bmp")) << "the user's";
    EXPECT_TRUE(std::filesystem::exists(home + "tmp/folder"));

    QMimeData text;
    text.setText("no files");
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}
