#include "answermodal.h"
#include "gqxappframewindow.h"
#include "gqxbmpimagedocfile.h"
#include "gqxdiskfile.h"
#include "gqxmemoryimage.h"
#include "quelvartestapp.h"
#include "resourcestrings.h"
#include "testhome.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace {

using QuelvarMainFrame = QuelvarStarted;

} // namespace

TEST_F(QuelvarMainFrame, StartsWithToolBarAndStatusBarAndSavesAScreenshot)
{
    auto* frame = dynamic_cast<GQXAppFrameWindow*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Quelvar");
    ASSERT_NE(frame->ToolBar(), nullptr);
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_EQ(frame->ToolBar()->actions().size(), 5); // New, Open, Save, separator, About
    QStringList panes;
    for (QLabel* l : frame->statusBar()->findChildren<QLabel*>())
        panes << l->text();
    EXPECT_TRUE(panes.contains("CAP") && panes.contains("NUM") && panes.contains("SCRL")) << panes.join(",").toStdString();
    // The message pane says "Ready" under the prompts: a prompt shown and cleared leaves it there.
    EXPECT_TRUE(panes.contains("Ready")) << panes.join(",").toStdString();
    frame->statusBar()->showMessage("Open an existing picture");
    frame->statusBar()->clearMessage();
    EXPECT_TRUE(frame->statusBar()->findChildren<QLabel*>().front()->isVisibleTo(frame));

    app.RunIdlePass(); // enables the commands that have handlers
    QApplication::processEvents();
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
    {
        std::unique_ptr<GQXDocumentFile> writer(GQXBMPImageDocFile::CreateGQXBMPImageDocFile());
        GQXDiskFile file {GQPathString((folder + "/pic.bmp").c_str())};
        writer->SetFile(&file);
        GQXMemoryImage picture;
        ASSERT_EQ(picture.Create(ModeRGB, 30, 20, nullptr), 0);
        ASSERT_EQ(static_cast<GQXBMPImageDocFile&>(*writer).WriteImage(&picture, nullptr), 0);
    }
    QStringList filters;
    zvtest::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->setDirectory(QString::fromStdString(folder));
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("pic.bmp");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    app.GetMainFrame()->RouteCommand(kCmdFileOpen);
    EXPECT_TRUE(filters.contains("BMP Images (*.bmp)")) << filters.join(";").toStdString();
    EXPECT_TRUE(filters.contains("NVQ Images (*.nvq)"));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.back().startsWith("All application files ("));
    EXPECT_EQ(app.GetCurrentFolder(), folder);
    app.ExitInstance();
}
